#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

TEST(HighScoreTable, AHighScoreNeedsPointsEvenInAnEmptyTable) {
    TempFolder dir;
    CSettings settings(dir / "s.ini");
    settings.Load();
    CHighScoreTable scores(settings);
    EXPECT_FALSE(scores.Qualifies(0));
    EXPECT_TRUE(scores.Qualifies(1));
    EXPECT_EQ(scores.Insert("Ann", 1), 0);
    EXPECT_EQ(Names(scores.Entries()), "Ann:1 :0 :0 :0 :0 :0 :0 :0 :0 :0 ");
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

    // Real crashes: a process saving whole tables in a loop (save k: ten entries of 950 + k
    // points named "<n>-<k>" when killed in save n), killed while it begins its first, its tenth and its
    // hundredth save. It tells us through a pipe as each save begins, so the moment of the kill
    // does not depend on the machine's speed. Each save merges with the table on disk, so what
    // may be left is the table from before or the best ten of it and one whole save, never a
    // torn mix.
    for (int killedIn : {1, 10, 100}) {
        HighScoreList before;
        {
            CSettings settings(file);
            settings.Load();
            before = settings.HighScores();
        }
        int begun[2];
        ASSERT_EQ(pipe(begun), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(begun[0]);
            CSettings settings(file);
            for (uint32_t k = 1;; ++k) {
                HighScoreList table;
                for (HighScoreEntry& e : table) e = {std::to_string(killedIn) + "-" + std::to_string(k), 950 + k};
                if (write(begun[1], "s", 1) != 1) _exit(1);
                settings.StoreHighScores(table);
            }
        }
        close(begun[1]);
        char c;
        for (int n = 0; n < killedIn; ++n) ASSERT_EQ(read(begun[0], &c, 1), 1);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(begun[0]);
        CSettings settings(file);
        settings.Load();
        EXPECT_FALSE(settings.KeepsUnreadableFile());
        const HighScoreList table = settings.HighScores();
        // The child's last whole save, if any reached the file: its entries carry the most points.
        uint32_t k = 0;
        const std::string mark = std::to_string(killedIn) + "-";
        for (const HighScoreEntry& e : table)
            if (e.name.rfind(mark, 0) == 0) k = std::max(k, e.points - 950);
        std::vector<HighScoreEntry> expected;
        for (int i = 0; k > 0 && i < HIGH_SCORE_COUNT; ++i) expected.push_back({mark + std::to_string(k), 950 + k});
        expected.insert(expected.end(), before.begin(), before.end());  // a save wins a tie
        std::stable_sort(expected.begin(), expected.end(),
                         [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.points > b.points; });
        HighScoreList best;
        std::copy_n(expected.begin(), HIGH_SCORE_COUNT, best.begin());
        EXPECT_EQ(Names(table), Names(best)) << "killed in save " << killedIn;
    }
}
