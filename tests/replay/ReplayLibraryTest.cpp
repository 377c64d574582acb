/*
 * Saves short made-up rounds through a CReplayLibrary into a temporary folder and checks which
 * ones remain, what they contain and when a failure is reported. Save hands a round over, and the
 * tests call Flush before they look at the result; List then gives the paths, newest first, for
 * Load to read. Rounds are told apart by a number in a1 of their last record. The library lives in
 * an inner block, so it is gone before its folder is deleted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CReplayLibrary.h"
#include "ReplayTestSupport.h"

TEST(ReplayLibrary, KeepsTheNewestRoundsAndReadsThemBack) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/mivara-replays-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/replays";
    {
        CReplayLibrary library(folder, 2);
        for (uint64_t round = 0; round < 3; ++round) {
            ReplayFile f;
            f.startedAt = 1797000000 + round;  // rounds started in the same second get -2, -3
            f.records.push_back(EventAt(0, Code(GameEventType::GAME_START)));
            f.records.push_back(
                EventAt(6000, Code(GameEventType::COMBO), static_cast<int32_t>(round + 2)));
            library.Save(std::move(f));
            library.Flush();
        }
        const std::vector<std::string> kept = library.List();
        ASSERT_EQ(kept.size(), 2u);
        ReplayFile newest;
        std::string error;
        // The first path is the newest: the last round saved was number 2, whose mark is 2 + 2 =
        // 4.
        ASSERT_TRUE(CReplayLibrary::Load(kept[0], newest, error)) << error;
        EXPECT_EQ(newest.records.back().event.a1, 4);

        // The length 16 is given because the literal contains zero bytes; without it the string
        // would end at the first one.
        std::ofstream(folder + "/broken.mivreplay")
            << std::string("MIVARPLY\x01\0\0\0\x10\0\0\0", 16) << std::string(8, '\0')
            << "then nonsense";
        EXPECT_FALSE(CReplayLibrary::Load(folder + "/broken.mivreplay", newest, error));
        EXPECT_EQ(error, REPLAY_DAMAGED);
        EXPECT_FALSE(CReplayLibrary::Load(folder + "/none.mivreplay", newest, error));
        // For a file that does not exist some message is required, but its wording is left open.
        EXPECT_FALSE(error.empty());
    }
    std::filesystem::remove_all(pattern);
}

namespace {
// The time of the last record makes the length of the round. All rounds share one start second, so
// newest first has to hold among equal start times too.
ReplayFile RoundOf(uint32_t lengthMs, int32_t mark) {
    ReplayFile f;
    f.startedAt = 1797000000;
    f.records.push_back(EventAt(0, Code(GameEventType::GAME_START)));
    f.records.push_back(EventAt(lengthMs, Code(GameEventType::COMBO), mark));
    return f;
}

// Gives -1 when the file cannot be loaded, which no test uses as a mark.
int32_t MarkOf(const std::string& path) {
    ReplayFile f;
    std::string error;
    return CReplayLibrary::Load(path, f, error) ? f.records.back().event.a1 : -1;
}
}  // namespace

TEST(ReplayLibrary, AHostStartingAndEndingRoundsInALoopCannotEmptyTheFolder) {
    char pattern[] = "/tmp/mivara-replays-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/replays";
    int64_t now = 0;
    {
        // Keeps 3 replays, ignores rounds under 5000 ms and lets 2 old ones be replaced per
        // minute. The clock reads now by reference, so the test moves time by changing that
        // variable.
        CReplayLibrary library(folder, 3, {5000, 2}, [&now] { return now; });
        // Three real rounds fill the folder.
        for (int32_t mark = 1; mark <= 3; ++mark) {
            library.Save(RoundOf(60000, mark));
            library.Flush();
        }
        // Rounds of a moment are never kept, however many.
        for (int i = 0; i < 50; ++i) library.Save(RoundOf(4999, 99));
        library.Flush();
        ASSERT_EQ(library.List().size(), 3u);
        EXPECT_EQ(MarkOf(library.List()[0]), 3);
        // Long enough, and in a loop: two older replays make way this minute, no more.
        for (int32_t mark = 10; mark < 20; ++mark) {
            library.Save(RoundOf(5000, mark));
            library.Flush();
        }
        // Marks 10 and 11 pushed out 1 and 2; 12 to 19 came after the allowance was used up and
        // were not kept, so 3 survives.
        std::vector<std::string> kept = library.List();
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(MarkOf(kept[0]), 11);
        EXPECT_EQ(MarkOf(kept[1]), 10);
        EXPECT_EQ(MarkOf(kept[2]), 3);
        // A minute on, the next rounds are kept again.
        now += 60000;
        library.Save(RoundOf(5000, 20));
        library.Flush();
        kept = library.List();
        // Mark 20 takes the place of 3, leaving 20, 11 and 10.
        EXPECT_EQ(MarkOf(kept[0]), 20);
        EXPECT_EQ(MarkOf(kept[2]), 10);
    }
    std::filesystem::remove_all(pattern);
}

TEST(ReplayLibrary, AFolderThatCannotTakeReplaysIsToldOnceUntilARoundIsSavedAgain) {
    char pattern[] = "/tmp/mivara-replays-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // A plain file where the folder's parent should be: no replay can go there, even as root.
    const std::string blocker = std::string(pattern) + "/taken";
    std::ofstream(blocker) << "not a folder";
    const std::string folder = blocker + "/replays";
    // Declared outside the block so that it outlives the library, whose callback writes to it.
    std::vector<std::string> told;
    {
        CReplayLibrary library(folder, 5);
        library.OnWriteFailure([&told](const std::string& sentence) { told.push_back(sentence); });
        for (int32_t mark = 1; mark <= 3; ++mark) {
            library.Save(RoundOf(60000, mark));
            library.Flush();
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(folder), std::string::npos) << told[0];

        // Once the folder can be made, rounds are saved and the next failure is told again.
        std::filesystem::remove(blocker);
        library.Save(RoundOf(60000, 4));
        library.Flush();
        EXPECT_EQ(library.List().size(), 1u);
        // Takes away the saved replay along with the folder, so that the plain file can block the
        // path again.
        std::filesystem::remove_all(blocker);
        std::ofstream(blocker) << "not a folder";
        library.Save(RoundOf(60000, 5));
        library.Flush();
        EXPECT_EQ(told.size(), 2u);
    }
    std::filesystem::remove_all(pattern);
}
