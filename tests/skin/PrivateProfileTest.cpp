/*
 * Gives ini text to the parser and asks for the keys back, with defaults that show when nothing
 * was found. Together the cases settle that names match in any letter case, that the first of two
 * equal sections or keys wins, and that bad lines are passed over without stopping the rest.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CPrivateProfile.h"

TEST(PrivateProfile, SectionsKeysCommentsAndBlanks) {
    CPrivateProfile p;
    p.Parse(
        "\xEF\xBB\xBF; a comment line\r\n"
        "orphan=before any section\r\n"
        "  [ General ]  trailing words\r\n"
        "\tScreenX = 800 \r\n"
        "   indented=still a key\n"
        "# another comment=not a key\n"
        "noequals line\n"
        "=no key\n"
        "quoted=\"  kept blanks  \"\n"
        "half=\"only one quote\n"
        "inline=red ; stays in the value\n"
        "empty=\n"
        "first=1\n"
        "first=2\n"
        "[broken\n"
        "lost=yes\n"
        "[general]\n"
        "screeny=600\n");
    EXPECT_EQ(p.GetString("GENERAL", "screenx", "d"), "800");
    EXPECT_EQ(p.GetString("general", "INDENTED", "d"), "still a key");
    EXPECT_EQ(p.GetString("general", "quoted", "d"), "  kept blanks  ");
    EXPECT_EQ(p.GetString("general", "half", "d"), "\"only one quote");
    EXPECT_EQ(p.GetString("general", "inline", "d"), "red ; stays in the value");
    EXPECT_EQ(p.GetString("general", "empty", "d"), "");
    EXPECT_EQ(p.GetString("general", "first", "d"), "1");
    EXPECT_FALSE(p.HasKey("general", "# another comment"));
    EXPECT_FALSE(p.HasKey("general", "noequals line"));
    EXPECT_FALSE(p.HasKey("general", "orphan"));
    // The unclosed header ends [General] without opening a section, so the key after it is found
    // under neither name.
    EXPECT_FALSE(p.HasKey("general", "lost"));
    EXPECT_FALSE(p.HasKey("broken", "lost"));
    // Only the first [general] counts.
    EXPECT_EQ(p.GetString("general", "screeny", "none"), "none");
    EXPECT_EQ(p.GetString("missing", "screenx", "fallback"), "fallback");
}

TEST(PrivateProfile, LongValuesAreCutTo259Characters) {
    const std::string longValue(1000, 'x');
    CPrivateProfile p;
    p.Parse("[s]\nk=" + longValue + "\nafter=ok\n");
    // The rest of an overlong value is dropped, not read as another line, and the next key is
    // still found.
    EXPECT_EQ(p.GetString("s", "k", ""), std::string(259, 'x'));
    EXPECT_EQ(p.GetString("s", "after", ""), "ok");
    // The limit applies to a returned default as well: 1000 characters come back as 259.
    EXPECT_EQ(p.GetString("s", "missing", longValue).size(), 259u);
}

TEST(PrivateProfile, Integers) {
    CPrivateProfile p;
    p.Parse(
        "[n]\nplain=42\nneg=-1\nplus=+7\nlead=  12px\nword=abc\nempty=\n"
        "huge=99999999999\ntiny=-99999999999\n");
    // Digits are read up to the first other character, so 12px is 12 and abc is 0. An empty value
    // gives the default, and numbers beyond 32 bits stop at the nearest limit.
    const struct {
        const char* key;
        int32_t expected;
    } cases[] = {{"plain", 42},        {"neg", -1},         {"plus", 7},
                 {"lead", 12},         {"word", 0},         {"empty", 55},
                 {"huge", INT32_MAX},  {"tiny", INT32_MIN}, {"absent", 55}};
    for (const auto& c : cases) EXPECT_EQ(p.GetInt("n", c.key, 55), c.expected) << c.key;
}

TEST(PrivateProfile, MissingFileGivesDefaults) {
    CPrivateProfile p;
    p.Parse("[s]\nk=v\n");
    // A failed load also discards what was parsed before, so the old k=v must not survive it.
    EXPECT_FALSE(p.Load("/nonexistent/skin.ini"));
    EXPECT_EQ(p.GetString("s", "k", "default"), "default");
}
