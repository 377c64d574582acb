/*
 * Checks ranking and storage of the ten high scores by driving CHighScoreTable on top of a
 * CSettings object whose file lies in a temporary folder. Scores go in through Insert or
 * StoreHighScores, and a second CSettings on the same path then shows what really reached the
 * file. Tables are compared as one line of text made by Names. The last case kills a saving
 * process to show that a reader finds a whole table and not a mixture.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "CHighScoreTable.h"
#include "TempFolder.h"

namespace {
// Ten entries n0..n9 with the given points, best first.
HighScoreList Table(uint32_t best, uint32_t step) {
    HighScoreList table;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        // Table(1000, 100) gives n0:1000 down to n9:100, and a step of 0 gives ten equal scores.
        // The arithmetic is unsigned, so best must be at least nine times step or the last entries
        // wrap around to huge values.
        table[i] = {"n" + std::to_string(i), best - step * static_cast<uint32_t>(i)};
    }
    return table;
}

// Puts order, names and points into one string, so a single comparison covers them and a failure
// prints the whole table. The last entry is followed by a blank too, which expected strings must
// include.
std::string Names(const HighScoreList& table) {
    std::string out;
    for (const HighScoreEntry& e : table) out += e.name + ":" + std::to_string(e.points) + " ";
    return out;
}
}  // namespace

TEST(HighScoreTable, EmptyTableTakesAScoreOfZero) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    settings.Load();
    CHighScoreTable scores(settings);
    // Unused places hold 0 points and a tie goes to the newcomer, so even 0 qualifies and takes
    // index 0.
    EXPECT_TRUE(scores.Qualifies(0));
    EXPECT_EQ(scores.Insert("Ann", 0), 0);
    EXPECT_EQ(Names(scores.Entries()), "Ann:0 :0 :0 :0 :0 :0 :0 :0 :0 :0 ");
}

TEST(HighScoreTable, NewScoreRanksBeforeOlderEqualScores) {
    // A score of 900 against 1000, 900, 800 lands at index 1, ahead of the older 900, and n9 drops
    // off the end. The score 4000000000 does not fit a signed 32-bit number, so a signed
    // comparison would rank it last instead of first.
    struct Case {
        HighScoreList table;
        uint32_t score;
        int index;
        const char* after;
    } cases[] = {
        {Table(1000, 0), 1000, 0,
         "new:1000 n0:1000 n1:1000 n2:1000 n3:1000 n4:1000 n5:1000 "
         "n6:1000 n7:1000 n8:1000 "},
        {Table(1000, 100), 900, 1,
         "n0:1000 new:900 n1:900 n2:800 n3:700 n4:600 n5:500 n6:400 "
         "n7:300 n8:200 "},
        {Table(1000, 100), 100, 9,
         "n0:1000 n1:900 n2:800 n3:700 n4:600 n5:500 n6:400 n7:300 "
         "n8:200 new:100 "},
        {Table(1000, 100), 4000000000u, 0,
         "new:4000000000 n0:1000 n1:900 n2:800 n3:700 n4:600 "
         "n5:500 n6:400 n7:300 n8:200 "},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        CSettings settings(dir / "s.ini");
        settings.StoreHighScores(c.table);
        CHighScoreTable scores(settings);
        EXPECT_TRUE(scores.Qualifies(c.score));
        EXPECT_EQ(scores.Insert("new", c.score), c.index);
        EXPECT_EQ(Names(scores.Entries()), c.after);
        CSettings reread(dir / "s.ini");  // all ten reach the file
        reread.Load();
        EXPECT_EQ(Names(reread.HighScores()), c.after);
    }
}

TEST(HighScoreTable, ScoreBelowAllTenIsNotStored) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    settings.StoreHighScores(Table(1000, 100));
    std::string before = TempFolder::Read(dir / "s.ini");
    CHighScoreTable scores(settings);
    // The tenth entry has 100 points, so 99 is the highest score that must be turned away.
    EXPECT_FALSE(scores.Qualifies(99));
    EXPECT_EQ(scores.Insert("late", 99), -1);
    EXPECT_EQ(Names(scores.Entries()), Names(Table(1000, 100)));
    EXPECT_EQ(TempFolder::Read(dir / "s.ini"), before);
}

TEST(HighScoreTable, EmptyNameAndPointsSurviveARestart) {
    TempFolder dir;
    {
        CSettings settings(dir / "s.ini");
        settings.Load();
        // The largest uint32_t has the same bits as -1, which shows that points keep their
        // unsigned value through the file.
        CHighScoreTable(settings).Insert("", 4294967295u);
    }
    CSettings reread(dir / "s.ini");
    reread.Load();
    EXPECT_EQ(Names(reread.HighScores()), ":4294967295 :0 :0 :0 :0 :0 :0 :0 :0 :0 ");
}

TEST(HighScoreTable, ACrashDuringASaveLosesNothing) {
    TempFolder dir;
    std::string file = dir / "settings.ini";
    {
        CSettings settings(file);
        settings.StoreHighScores(Table(1000, 100));
    }
    // A save cut short by a crash: its temporary file stays behind, half written.
    TempFolder::Write(dir / ".settings.ini.tmpAbC123", "scname0=Eve\nscpts0=99");
    {
        CSettings settings(file);
        settings.Load();
        EXPECT_EQ(Names(settings.HighScores()), Names(Table(1000, 100)));
    }

    // Real crashes: a process saving whole tables in a loop, killed at some moment.
    for (int delayMs : {5, 20, 60}) {
        // From the second round on, this is the table the previous round's child left behind.
        HighScoreList before;
        {
            CSettings settings(file);
            settings.Load();
            before = settings.HighScores();
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CSettings settings(file);
            for (uint32_t k = 1;; ++k) {
                HighScoreList table;
                // All ten entries of save number k carry k as name and points, so a table put
                // together from two saves would show unequal entries.
                for (HighScoreEntry& e : table) e = {std::to_string(k), k};
                settings.StoreHighScores(table);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        // Besides reaping the child, this makes sure it is gone before the file is read again.
        waitpid(child, nullptr, 0);
        CSettings settings(file);
        settings.Load();
        EXPECT_FALSE(settings.KeepsUnreadableFile());
        HighScoreList table = settings.HighScores();
        // Either the table from before (a slow child killed before its first save) or all
        // ten from one and the same save of the child.
        if (Names(table) == Names(before)) continue;
        for (const HighScoreEntry& e : table) {
            EXPECT_EQ(e.points, table[0].points);
            EXPECT_EQ(e.name, table[0].name);
        }
    }
}
