/*
 * Checks how settings survive being written, damaged, shared and blocked on the way to disk.
 * Nearly all of the tests make a fresh TempFolder, act through one CSettings object and then read
 * the same path through a second one, so a value counts as saved only if it comes back from the
 * file. The tests of failing saves also pass in a sink from Notices, which collects what the
 * player is told. Where a separate process is needed, for a file size limit or for two programs at
 * once, the test forks, and the child leaves through _exit.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CSettings.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

TEST(Settings, FirstRunGivesEveryDefaultAndWritesNothing) {
    TempFolder dir;
    // The folder "mivara" does not exist yet, so the path is missing both its file and its parent
    // when Load runs.
    std::string file = dir / "mivara/settings.ini";
    CSettings settings(file);
    settings.Load();
    EXPECT_EQ(settings.SkinName(), "Mivara");
    EXPECT_TRUE(settings.Stretch()) << "a first start fills the screen";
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
    // Masking with perms::all leaves the plain mode bits, which must be 0700: the owner may do
    // everything, group and others nothing.
    EXPECT_EQ(fs::status(dir / "mivara").permissions() & fs::perms::all, fs::perms::owner_all);
}

// -1, 0 and 2 are numbers other than 1 and so mean off. "loud" is no number at all, so the default
// applies, and for Music that is on.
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
    // This new object gets no Load call, so GetString has to find the stored value in the file
    // without one.
    EXPECT_EQ(CSettings(dir / "s.ini").GetString("nAmE", "Player"), "Bob");
}

TEST(Settings, AnyTextSurvivesTheFileUnchanged) {
    // A plain name=value line would change or break most of these: outer blanks get trimmed, line
    // ends split the line, and a backslash could pass for an escape. The text with a nul gives its
    // length, 3 + 1 + 6 = 10, because a string built from the bare literal would end at "nul".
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
    // What was written for these texts has to parse again as well. One bad escape would mark the
    // file as unreadable even if the other values came back.
    EXPECT_FALSE(again.KeepsUnreadableFile());
    for (size_t i = 0; i < texts.size(); ++i) {
        // The fallback "missing" keeps an empty text that was stored apart from a name that was
        // lost.
        EXPECT_EQ(again.GetString("v" + std::to_string(i), "missing"), texts[i]) << i;
    }
}

// 259 characters is the last length that reads back. One more and the caller gets its fallback,
// not a shortened text.
TEST(Settings, StringsOver259CharactersReadAsMissing) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    settings.SetString("Skinname", std::string(259, 'a'));
    EXPECT_EQ(settings.GetString("Skinname", "Mivara"), std::string(259, 'a'));
    settings.SetString("Skinname", std::string(260, 'a'));
    EXPECT_EQ(settings.GetString("Skinname", "Mivara"), "Mivara");
    // Load must apply the same limit as GetString, so the skin name falls back to its default too.
    settings.Load();
    EXPECT_EQ(settings.SkinName(), "Mivara");
}

// Values up to 4294967295 are accepted and those above INT32_MAX wrap to the negative number with
// the same 32 bits: 4294967295 gives -1 and 2147483648 gives INT32_MIN. 4294967296 needs a 33rd
// bit and falls back, as do trailing letters, an empty text and a lone minus sign. The fallback 99
// is no case's parsed value, so the two cannot be confused.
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
    // Reading gives -1 again, and the cast turns it back into 4294967295, so large unsigned scores
    // pass through the signed calls without loss.
    EXPECT_EQ(static_cast<uint32_t>(CSettings(dir / "s.ini").GetInt("points", 0)), 4294967295u);
}

// These names could not be found again after a reread: "a=b" would split at its first equals sign,
// outer blanks would be trimmed, "[x" looks like a section and a line end would cut the name in
// two. A blank inside a name is fine, as the last check shows.
TEST(Settings, RefusesNamesThatCannotBeWritten) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    for (const char* bad : {"", "a=b", " lead", "trail ", "[x", "#x", "new\nline"}) {
        EXPECT_FALSE(settings.WriteString(bad, "v")) << bad;
    }
    // A refused name must fail before the disk is touched, so not even an empty file appears.
    EXPECT_FALSE(fs::exists(dir / "s.ini"));
    EXPECT_TRUE(settings.WriteString("Player Name", "v"));
}

// Loading a damaged file takes what it can and leaves the file alone. The first value set
// afterwards moves the old text to ".bad" and writes a new file that holds the salvaged values
// along with the new one. The "too large" text is MAX_FILE_BYTES of filler plus two real lines, so
// it is over the limit and nothing is salvaged from it.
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
        // Load alone must not alter the damaged file, since the player may still want to repair it
        // by hand.
        EXPECT_EQ(TempFolder::Read(file), c.text) << c.what;

        settings.SetInt("Music", 0);
        EXPECT_FALSE(settings.KeepsUnreadableFile()) << c.what;
        EXPECT_EQ(TempFolder::Read(file + ".bad"), c.text) << c.what;
        CSettings reread(file);
        reread.Load();
        EXPECT_FALSE(reread.KeepsUnreadableFile()) << c.what;
        EXPECT_FALSE(reread.Music()) << c.what;
        EXPECT_EQ(reread.HighScores()[0].name, c.salvaged) << c.what;
        // In the garbage and bad escape cases the points stand after the damaged line, so 500
        // shows that reading went on past it. An empty salvaged name means that nothing was read,
        // hence 0 points.
        EXPECT_EQ(reread.HighScores()[0].points, *c.salvaged ? 500u : 0u) << c.what;
    }
}

// Something that exists but is not a regular file counts as unreadable, not as a first run, and
// the defaults are used meanwhile.
TEST(Settings, SomethingElseInThePlaceOfTheFileIsNotRead) {
    TempFolder dir;
    std::string file = dir / "settings.ini";
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // opening it for reading would wait forever
    CSettings settings(file);
    settings.Load();
    EXPECT_TRUE(settings.KeepsUnreadableFile());
    EXPECT_EQ(settings.SkinName(), "Mivara");
}

// Comment lines, a section heading, blanks around the name and the equals sign, and CRLF line ends
// are all accepted. A carriage return left on the value would make the skin "Neon\r".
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

// Four threads share one CSettings, each writing 0 to 19 under its own name with reads in between.
// A save that wrote an outdated copy of the values would put another thread's number back, so each
// name must end at 19.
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
    size_t temporaries = 0;
    // IsTemporaryOf gives a bool, which adds 1 for each leftover file.
    for (const auto& e : fs::directory_iterator(dir.path))
        temporaries += CProfileFile::IsTemporaryOf(dir / "s.ini", e.path().filename().string());
    EXPECT_EQ(temporaries, 0u);  // no temporary file left behind
}

// What the player was told, in order.
struct Notices {
    std::vector<std::string> told;
    // The sink keeps a pointer to this object, so it may be called only while the object exists
    // and has not been moved.
    CSettings::NoticeSink Sink() {
        return [this](const std::string& text) { told.push_back(text); };
    }
};

TEST(Settings, AFailedSaveIsToldOnceKeptInMemoryAndWrittenByTheNextSaveThatWorks) {
    struct Case {
        const char* what;
        // breakIt makes saving to the path fail and mendIt undoes that. Both get the file's path,
        // and the second case changes the rights of the folder around it.
        std::function<void(const std::string& file)> breakIt, mendIt;
        const char* reason;
    } cases[] = {
        {"a folder in the file's place", [](const std::string& f) { fs::remove(f); fs::create_directory(f); },
         [](const std::string& f) { fs::remove(f); }, "Is a directory"},
        {"a folder that takes no files",
         [](const std::string& f) { fs::permissions(fs::path(f).parent_path(), fs::perms::owner_read | fs::perms::owner_exec); },
         [](const std::string& f) { fs::permissions(fs::path(f).parent_path(), fs::perms::owner_all); },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        if (std::string(c.reason) == "Permission denied" && geteuid() == 0) continue;  // root writes anyway
        TempFolder dir;
        const std::string file = dir / "settings.ini";
        CSettings settings(file);
        Notices notices;
        settings.SetNoticeSink(notices.Sink());
        // This save must work first: it creates the file that the first breakIt removes, and it
        // shows that the later failure comes from breakIt alone.
        ASSERT_TRUE(settings.WriteString("Skinname", "Neon")) << c.what;  // saved before it broke
        c.breakIt(file);
        HighScoreList table = settings.HighScores();
        table[0] = {"Ann", 900};
        EXPECT_FALSE(settings.StoreHighScores(table)) << c.what;
        EXPECT_FALSE(settings.WriteInt("Music", 0)) << c.what;
        // Two saves have failed by now, the table and Music, yet the player is told once.
        ASSERT_EQ(notices.told.size(), 1u) << c.what;
        EXPECT_NE(notices.told[0].find(c.reason), std::string::npos) << notices.told[0];
        EXPECT_EQ(settings.GetInt("Music", 1), 0) << c.what;
        EXPECT_EQ(settings.HighScores()[0].name, "Ann") << c.what;

        // In the second case this also gives back the right to delete files in the folder, which
        // TempFolder needs to clean up.
        c.mendIt(file);
        // Only Name is set here, but the save must also carry Music and the table from the two
        // failed attempts, as the reread checks.
        ASSERT_TRUE(settings.WriteString("Name", "Bob")) << c.what;
        CSettings reread(file);
        reread.Load();
        EXPECT_EQ(reread.GetInt("Music", 1), 0) << c.what;
        EXPECT_EQ(reread.GetString("Name", ""), "Bob") << c.what;
        EXPECT_EQ(reread.HighScores()[0].name, "Ann") << c.what;
        EXPECT_EQ(notices.told.size(), 1u) << c.what;
    }
}

// The limit is set in a child because a lowered hard limit cannot be raised again without
// privileges and would hamper the tests that follow. With SIGXFSZ ignored, a write past the limit
// fails with EFBIG instead of ending the process.
TEST(Settings, AFullDiskIsToldWithItsReason) {
    TempFolder dir;
    const std::string file = dir / "settings.ini";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No file may grow past 16 bytes in this process: the disk is as good as full.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        CSettings settings(file);
        Notices notices;
        settings.SetNoticeSink(notices.Sink());
        // "Player Name=" is already 12 bytes, so with 100 more characters the line cannot fit into
        // 16.
        const bool saved = settings.WriteString("Player Name", std::string(100, 'x'));
        const bool told = notices.told.size() == 1 && notices.told[0].find("File too large") != std::string::npos;
        // The exit code carries the child's result to the parent. _exit also skips the
        // destructors, so the child does not remove the folder that the parent still looks into.
        _exit(!saved && told && settings.GetString("Player Name", "") == std::string(100, 'x') ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED comes first because the exit code means something only if the child ended by
    // itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(file));
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_FALSE(CProfileFile::IsTemporaryOf(file, e.path().filename().string())) << e.path();
}

// Each process saves its own counter and merges its scores into a table that the other is changing
// too. Neither may overwrite the other's values with the older ones it holds in memory.
TEST(Settings, TwoProgramsSavingAtOnceKeepEachOthersValues) {
    TempFolder dir;
    const std::string file = dir / "settings.ini";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int who = 0; who < 2; ++who) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char c;
            // The read below ends only when no write end of the pipe is open any more, so a child
            // that kept its own copy would wait forever.
            close(go[1]);
            (void)!read(go[0], &c, 1);  // both start together
            CSettings settings(file);
            settings.Load();
            for (int i = 0; i < 20; ++i) {
                settings.SetInt("count" + std::to_string(who), i);
                if (i % 4 == 0) {  // five new scores each, inserted as the dialog does
                    HighScoreList table = settings.HighScores();
                    // The points are unique: for i = 16, process 0 gets 1160 and process 1 gets
                    // 1161. That fixes the expected order completely, however the two interleave.
                    const HighScoreEntry entry{"p" + std::to_string(who) + "-" + std::to_string(i), 1000u + 10u * i + who};
                    // The place is the first row that the new score equals or beats. Only ten
                    // scores are made in total, so a row with 0 points is still left for each
                    // insertion and the search does not run off the end.
                    auto at = std::find_if(table.begin(), table.end(), [&](const HighScoreEntry& e) { return e.points <= entry.points; });
                    // Moves the rows from the chosen place down by one, starting from the back so
                    // that none is overwritten before it is copied. The last row drops out.
                    std::move_backward(at, table.end() - 1, table.end());
                    *at = entry;
                    settings.StoreHighScores(table);
                }
            }
            _exit(0);
        }
        children.push_back(child);
    }
    close(go[0]);
    // Nothing is ever written to the pipe. Closing the last write end gives both waiting children
    // an end of file, and that starts them.
    close(go[1]);  // go
    for (pid_t child : children) waitpid(child, nullptr, 0);

    CSettings reread(file);
    reread.Load();
    EXPECT_EQ(reread.GetInt("count0", -1), 19);
    EXPECT_EQ(reread.GetInt("count1", -1), 19);
    const HighScoreList table = reread.HighScores();
    std::vector<std::string> names;
    for (const HighScoreEntry& e : table) names.push_back(e.name);
    const std::vector<std::string> best = {"p1-16", "p0-16", "p1-12", "p0-12", "p1-8", "p0-8", "p1-4", "p0-4", "p1-0", "p0-0"};
    EXPECT_EQ(names, best);
}

// Leftovers whose names end in ".tmp" and six letters or digits are gone once Load returns.
// "-mine" does not have that form, so that file stays.
TEST(Settings, StaleTemporaryFilesGoAtStartAndAnUnreadableFileIsToldOnce) {
    TempFolder dir;
    const std::string file = dir / "settings.ini";
    TempFolder::Write(file, "Music=0\n\x01 what is this\n");
    for (const char* stale : {".settings.ini.tmpAbC123", ".settings.ini.tmpzzzzzz"})
        TempFolder::Write(dir / stale, "scname0=Eve\n");
    TempFolder::Write(dir / ".settings.ini.tmp-mine", "not ours to remove\n");
    CSettings settings(file);
    settings.Load();
    EXPECT_FALSE(fs::exists(dir / ".settings.ini.tmpAbC123"));
    EXPECT_FALSE(fs::exists(dir / ".settings.ini.tmpzzzzzz"));
    EXPECT_TRUE(fs::exists(dir / ".settings.ini.tmp-mine"));

    Notices notices;
    settings.SetNoticeSink(notices.Sink());
    EXPECT_TRUE(notices.told.empty()) << "nothing is lost until a save replaces the file";
    settings.SetInt("Strech", 1);
    // The first save has already moved the unreadable file away and replaced it, so this one has
    // nothing more to tell.
    settings.SetInt("Strech", 0);
    ASSERT_EQ(notices.told.size(), 1u);
    EXPECT_NE(notices.told[0].find(file + ".bad"), std::string::npos) << notices.told[0];
    // Music=0 stood before the damaged line, so it was salvaged and still holds after both saves.
    EXPECT_FALSE(settings.Music());
}

// A settings file kept elsewhere (a dotfiles repository) through a symbolic link, even a
// chain of them with relative targets: a save writes the file the link leads to, and the
// link stays. A link that leads round in a loop is told, and no ".bad" link is left.
TEST(Settings, ASymbolicLinkIsWrittenThroughAndALoopIsTold) {
    TempFolder dir;
    fs::create_directories(dir / "dotfiles/mivara");
    fs::create_directories(dir / "config");
    const std::string real = dir / "dotfiles/mivara/settings.ini";
    TempFolder::Write(real, "Music=0\n");
    // A relative target counts from the folder of the link, not from the working folder, so this
    // one leads from config up and into dotfiles.
    fs::create_symlink("../dotfiles/mivara/settings.ini", dir / "config/linked.ini");
    const std::string file = dir / "config/settings.ini";
    fs::create_symlink("linked.ini", file);
    {
        CSettings settings(file);
        settings.Load();
        EXPECT_FALSE(settings.Music());
        ASSERT_TRUE(settings.WriteString("Skinname", "Neon"));
    }
    // Renaming a finished temporary file onto this path would replace the link with a plain file,
    // so the save has to find the link's target first.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(fs::is_symlink(dir / "config/linked.ini"));
    // Opened by its real path, without the links, to prove that the value arrived in the file they
    // lead to.
    CSettings reread(real);
    reread.Load();
    EXPECT_EQ(reread.GetString("Skinname", ""), "Neon");
    EXPECT_FALSE(reread.Music());

    const std::string loop = dir / "loop/settings.ini";
    fs::create_directories(dir / "loop");
    // settings.ini leads to other.ini and that leads back, so following the links never reaches a
    // file and ends in ELOOP.
    fs::create_symlink("other.ini", loop);
    fs::create_symlink("settings.ini", dir / "loop/other.ini");
    CSettings looped(loop);
    Notices notices;
    looped.SetNoticeSink(notices.Sink());
    EXPECT_FALSE(looped.WriteInt("Music", 0));
    ASSERT_EQ(notices.told.size(), 1u);
    EXPECT_NE(notices.told[0].find(loop), std::string::npos) << notices.told[0];
    EXPECT_NE(notices.told[0].find(std::strerror(ELOOP)), std::string::npos) << notices.told[0];
    std::error_code ec;
    // symlink_status looks at the name itself. A check that followed links could miss a ".bad"
    // link that leads nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(loop + ".bad", ec)));
    EXPECT_TRUE(fs::is_symlink(loop)) << "the loop is the player's to mend";
    EXPECT_EQ(looped.GetInt("Music", 1), 0) << "kept while the game runs";
}

TEST(Settings, DefaultPathFollowsTheConfigFolder) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the text that getenv points to.
    // Afterwards oldConfig only tells whether the variable was set.
    std::string saved = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(CSettings::DefaultPath(), "/cfg/mivara/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(CSettings::DefaultPath(),
              std::string(std::getenv("HOME")) + "/.config/mivara/settings.ini");
    // Puts the environment back for later tests in this process. A variable that was unset is
    // removed again, not left behind as an empty one.
    if (oldConfig) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}
