// SPDX-License-Identifier: GPL-3.0-or-later
// Skins the game refuses before it builds a screen from them, and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "CSkin.h"
#include "SkinCheck.h"
#include "SkinFixture.h"

namespace {

// One table of seven 10-pixel columns on a 200 x 200 screen, every block picture there.
const std::string GOOD_INI =
    "[general]\nscreenx=200\nscreeny=200\n"
    "[big]\nxspaccing=10\nyspaccing=10\np0=b.pgm\np1=b.pgm\np2=b.pgm\np3=b.pgm\np4=b.pgm\np5=b.pgm\np6=b.pgm\n"
    "[1p]\n1mode=0\n1x=20\n1y=20\n";

class SkinCheck : public SkinFolderTest {
protected:
    // Why the skin of this skin.ini (and one block picture, b.pgm) is refused.
    std::string Refusal(const std::string& ini) {
        WriteSkin("s", ini);
        WriteFile("s/b.pgm", "P5 1 1 255\n\x80");
        CSkin skin(root);
        skin.LoadSkin("s");
        return SkinRefusal(skin);
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(std::filesystem::path(root) / "Skins" / name, std::ios::binary) << bytes;
    }
    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    }
};

TEST_F(SkinCheck, ASkinThatCannotBePlayedIsRefusedWithItsReason) {
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const struct Case {
        const char* what;
        std::string ini;
        const char* reason;  // part of the sentence; "" for a skin that is taken
    } cases[] = {
        {"a good skin", GOOD_INI, ""},
        {"random bytes", noise, "gives no screen size"},
        {"no layout", Replace(GOOD_INI, "[1p]", "[9q]"), "no table layout"},
        {"a block picture missing", Replace(GOOD_INI, "p4=b.pgm", "p4=gone.pgm"), "block picture p4 is missing"},
        {"columns far apart", Replace(GOOD_INI, "xspaccing=10", "xspaccing=2147483647"), "outside its 200 x 200 screen"},
        {"columns backwards", Replace(GOOD_INI, "xspaccing=10", "xspaccing=-24"), "outside its 200 x 200 screen"},
        {"rows below the screen", Replace(GOOD_INI, "1y=20", "1y=100"), "outside its 200 x 200 screen"},
        {"a background past the pixel bound", GOOD_INI + "[background]\nfile=huge.pgm\n",
         "its picture huge.pgm is 16384 x 16384 pixels"},
    };
    std::filesystem::create_directories(std::filesystem::path(root) / "Skins" / "s");
    WriteFile("s/huge.pgm", "P5 16384 16384 255\n");  // the header alone says it
    for (const Case& c : cases) {
        const std::string why = Refusal(c.ini);
        if (std::string(c.reason).empty())
            EXPECT_EQ(why, "") << c.what;
        else
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST_F(SkinCheck, ASkinIniPastItsBoundIsNotReadAtAll) {
    WriteSkin("big", GOOD_INI);
    std::filesystem::resize_file(std::filesystem::path(root) / "Skins/big/skin.ini", CPrivateProfile::MAX_FILE_BYTES + 1);
    CSkin skin(root);
    skin.LoadSkin("big");
    EXPECT_EQ(skin.general.screenx, 0) << "nothing of it was read";
    EXPECT_NE(SkinRefusal(skin).find("skin.ini is larger than"), std::string::npos) << SkinRefusal(skin);
}

// At start: a skin that cannot be played gives way to the default one with one sentence.
TEST_F(SkinCheck, ARefusedSkinGivesWayToTheDefaultWithASentence) {
    WriteSkin(DEFAULT_SKIN_NAME, GOOD_INI);
    WriteFile(std::string(DEFAULT_SKIN_NAME) + "/b.pgm", "P5 1 1 255\n\x80");
    WriteSkin("Broken", Replace(GOOD_INI, "[1p]", "[none]"));
    CSkin skin(root);
    std::string refusal;
    EXPECT_EQ(skin.SelectPlayableSkin("Broken", 1920, 1080, refusal), DEFAULT_SKIN_NAME);
    EXPECT_EQ(refusal, "The skin \"Broken\" cannot be used: it has no table layout (no section 1p to 16p). "
                       "The game uses the skin \"" + std::string(DEFAULT_SKIN_NAME) + "\" instead.");
    EXPECT_EQ(skin.Name(), DEFAULT_SKIN_NAME);
    EXPECT_EQ(skin.general.screenx, 200);
    for (const char* quiet : {DEFAULT_SKIN_NAME, "Mivara"}) {  // the default; no such skin
        EXPECT_EQ(skin.SelectPlayableSkin(quiet, 1920, 1080, refusal), DEFAULT_SKIN_NAME);
        EXPECT_EQ(refusal, "") << quiet;
    }
}

}  // namespace
