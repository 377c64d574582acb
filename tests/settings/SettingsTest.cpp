#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CSettings.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

TEST(Settings, FirstRunGivesEveryDefaultAndWritesNothing) {
    TempFolder dir;
    std::string file = dir / "mivara/settings.ini";
    CSettings settings(file);
    settings.Load();
    EXPECT_EQ(settings.SkinName(), "Mivara");
    EXPECT_FALSE(settings.Stretch());
    EXPECT_TRUE(settings.Music());
    for (const HighScoreEntry& entry : settings.HighScores()) {
        EXPECT_EQ(entry.name, "");
        EXPECT_EQ(entry.points, 0u);
    }
    EXPECT_EQ(settings.GetString("Player Name", "TestPlayer"), "TestPlayer");
    EXPECT_EQ(settings.GetInt("submit", 0), 0);
    EXPECT_FALSE(fs::exists(file));

    settings.SetString("Skinname", "Neon");  // the folder is made on the first write
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::status(dir / "mivara").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Settings, OnlyOneMeansOn) {
    struct Case {
        const char* stored;
        bool music;
    } cases[] = {{"1", true}, {"2", false}, {"0", false}, {"-1", false}, {"loud", true}};
    for (const Case& c : cases) {
        TempFolder dir;
        TempFolder::Write(dir / "s.ini", std::string("Music=") + c.stored + "\nStrech=1\n");
        CSettings settings(dir / "s.ini");
        settings.Load();
        EXPECT_EQ(settings.Music(), c.music) << c.stored;
        EXPECT_TRUE(settings.Stretch());
    }
}

TEST(Settings, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    settings.SetString("Name", "Ann");
    settings.SetString("name", "Bob");  // the host dialog writes what it read as "Name"
    EXPECT_EQ(settings.GetString("NAME", "Player"), "Bob");
    std::string text = TempFolder::Read(dir / "s.ini");
    EXPECT_NE(text.find("Name=Bob\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("name="), std::string::npos) << text;
    EXPECT_EQ(CSettings(dir / "s.ini").GetString("nAmE", "Player"), "Bob");
}

TEST(Settings, AnyTextSurvivesTheFileUnchanged) {
    const std::vector<std::string> texts = {
        "",
        "  blanks around \t",
        "a=b=c",
        "back\\slash \\x41 not an escape",
        "two\nlines\r\n",
        std::string("nul\0inside", 10),
        "\xe9t\xe9 8-bit",
        "[not a section]",
        "# not a comment",
    };
    TempFolder dir;
    {
        CSettings settings(dir / "s.ini");
        for (size_t i = 0; i < texts.size(); ++i)
            settings.SetString("v" + std::to_string(i), texts[i]);
    }
    CSettings again(dir / "s.ini");
    EXPECT_FALSE(again.KeepsUnreadableFile());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(again.GetString("v" + std::to_string(i), "missing"), texts[i]) << i;
    }
}

TEST(Settings, StringsOver259CharactersReadAsMissing) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    settings.SetString("Skinname", std::string(259, 'a'));
    EXPECT_EQ(settings.GetString("Skinname", "Mivara"), std::string(259, 'a'));
    settings.SetString("Skinname", std::string(260, 'a'));
    EXPECT_EQ(settings.GetString("Skinname", "Mivara"), "Mivara");
    settings.Load();
    EXPECT_EQ(settings.SkinName(), "Mivara");
}

TEST(Settings, NumbersReadInEitherSpellingOrFallBack) {
    struct Case {
        const char* stored;
        int32_t expected;
    } cases[] = {
        {"7", 7},           {" 7 ", 7},  {"-5", -5}, {"4294967295", -1}, {"2147483648", INT32_MIN},
        {"4294967296", 99}, {"12x", 99}, {"", 99},   {"-", 99}};
    TempFolder dir;
    std::string text;
    for (size_t i = 0; i < std::size(cases); ++i) {
        text += "n" + std::to_string(i) + "=" + cases[i].stored + "\n";
    }
    TempFolder::Write(dir / "s.ini", text);
    CSettings settings(dir / "s.ini");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(settings.GetInt("n" + std::to_string(i), 99), cases[i].expected)
            << cases[i].stored;
    }
    settings.SetInt("points", -1);  // unsigned points written through the signed interface
    EXPECT_EQ(static_cast<uint32_t>(CSettings(dir / "s.ini").GetInt("points", 0)), 4294967295u);
}

TEST(Settings, RefusesNamesThatCannotBeWritten) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    for (const char* bad : {"", "a=b", " lead", "trail ", "[x", "#x", "new\nline"}) {
        EXPECT_FALSE(settings.WriteString(bad, "v")) << bad;
    }
    EXPECT_FALSE(fs::exists(dir / "s.ini"));
    EXPECT_TRUE(settings.WriteString("Player Name", "v"));
}

TEST(Settings, UnreadableFileIsKeptUntilAValueIsConfirmed) {
    struct Case {
        const char* what;
        std::string text;
        const char* salvaged;  // scname0 read from it, "" when nothing could be read
    } cases[] = {
        {"garbage line", "scname0=Ann\n\x01\x02 garbage\nscpts0=500\n", "Ann"},
        {"bad escape", "scname0=Ann\nscname1=x\\q\nscpts0=500\n", "Ann"},
        {"open section", "[Mivara\nscname0=Ann\nscpts0=500\n", "Ann"},
        {"too large", "scname0=Ann\nscpts0=500\n" + std::string(CProfileFile::MAX_FILE_BYTES, '#'),
         ""},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        std::string file = dir / "settings.ini";
        TempFolder::Write(file, c.text);
        CSettings settings(file);
        settings.Load();
        EXPECT_TRUE(settings.KeepsUnreadableFile()) << c.what;
        EXPECT_EQ(settings.HighScores()[0].name, c.salvaged) << c.what;
        EXPECT_EQ(TempFolder::Read(file), c.text) << c.what;

        settings.SetInt("Music", 0);
        EXPECT_FALSE(settings.KeepsUnreadableFile()) << c.what;
        EXPECT_EQ(TempFolder::Read(file + ".bad"), c.text) << c.what;
        CSettings reread(file);
        reread.Load();
        EXPECT_FALSE(reread.KeepsUnreadableFile()) << c.what;
        EXPECT_FALSE(reread.Music()) << c.what;
        EXPECT_EQ(reread.HighScores()[0].name, c.salvaged) << c.what;
        EXPECT_EQ(reread.HighScores()[0].points, *c.salvaged ? 500u : 0u) << c.what;
    }
}

TEST(Settings, SomethingElseInThePlaceOfTheFileIsNotRead) {
    TempFolder dir;
    std::string file = dir / "settings.ini";
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // opening it for reading would wait forever
    CSettings settings(file);
    settings.Load();
    EXPECT_TRUE(settings.KeepsUnreadableFile());
    EXPECT_EQ(settings.SkinName(), "Mivara");
}

TEST(Settings, HandEditedFileIsReadAsWritten) {
    TempFolder dir;
    TempFolder::Write(dir / "s.ini",
                      "; my settings\r\n[Mivara]\r\n  Skinname = Neon\r\n\r\nMusic=0\r\n");
    CSettings settings(dir / "s.ini");
    settings.Load();
    EXPECT_FALSE(settings.KeepsUnreadableFile());
    EXPECT_EQ(settings.SkinName(), "Neon");
    EXPECT_FALSE(settings.Music());
}

TEST(Settings, ConcurrentWritersLoseNothing) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&settings, t] {
            for (int i = 0; i < 20; ++i) {
                settings.SetInt("w" + std::to_string(t), i);
                settings.GetString("Player Name", "TestPlayer");
            }
        });
    }
    for (std::thread& w : writers) w.join();
    CSettings reread(dir / "s.ini");
    for (int t = 0; t < 4; ++t) EXPECT_EQ(reread.GetInt("w" + std::to_string(t), -1), 19);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST(Settings, DefaultPathFollowsTheConfigFolder) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(CSettings::DefaultPath(), "/cfg/mivara/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(CSettings::DefaultPath(),
              std::string(std::getenv("HOME")) + "/.config/mivara/settings.ini");
    if (oldConfig) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}
