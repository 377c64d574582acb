/*
 * Saves three rounds into a temporary folder through a library that keeps two, then reads the
 * newest back and tries to load a damaged and an absent file. Each round carries a different combo
 * number, which tells the test which one it got.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CReplayLibrary.h"
#include "ReplayTestSupport.h"

TEST(ReplayLibrary, KeepsTheNewestRoundsAndReadsThemBack) {
    char pattern[] = "/tmp/mivara-replays-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/replays";
    {
        // The inner scope destroys the library before its folder is removed.
        CReplayLibrary library(folder, 2);
        for (uint64_t round = 0; round < 3; ++round) {
            ReplayFile f;
            f.startedAt = 1797000000 + round;  // rounds started in the same second get -2, -3
            f.records.push_back(EventAt(0, Code(GameEventType::GAME_START)));
            f.records.push_back(
                EventAt(10, Code(GameEventType::COMBO), static_cast<int32_t>(round + 2)));
            library.Save(std::move(f));
            library.Flush();
        }
        const std::vector<std::string> kept = library.List();
        ASSERT_EQ(kept.size(), 2u);
        ReplayFile newest;
        std::string error;
        ASSERT_TRUE(CReplayLibrary::Load(kept[0], newest, error)) << error;
        // The combos are 2, 3 and 4 in the order saved, so 4 shows that List puts the newest round
        // first.
        EXPECT_EQ(newest.records.back().event.a1, 4);

        // The explicit length 16 keeps the zero bytes, which would otherwise end the string after
        // the version's first byte.
        std::ofstream(folder + "/broken.mivreplay")
            << std::string("MIVARPLY\x01\0\0\0\x10\0\0\0", 16) << std::string(8, '\0')
            << "then nonsense";
        EXPECT_FALSE(CReplayLibrary::Load(folder + "/broken.mivreplay", newest, error));
        EXPECT_EQ(error, REPLAY_DAMAGED);
        EXPECT_FALSE(CReplayLibrary::Load(folder + "/none.mivreplay", newest, error));
        EXPECT_FALSE(error.empty());
    }
    std::filesystem::remove_all(pattern);
}
