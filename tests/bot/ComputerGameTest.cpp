// The game against the computer as its player meets it: a round can be cut short and the
// next one started at once.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "CComputerGameSession.h"
#include "CManualClock.h"
#include "GameEvents.h"

namespace {

struct EventLog : IEventSink {
    std::mutex m;
    std::vector<GameEventRecord> events;
    void RaiseEvent(const GameEventRecord& r) override {
        std::lock_guard<std::mutex> g(m);
        events.push_back(r);
    }
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
    int Count(GameEventType type, int32_t a1 = -1) {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (const GameEventRecord& r : events)
            n += r.type == static_cast<int32_t>(type) && (a1 < 0 || r.a1 == a1);
        return n;
    }
};

struct ComputerGame : ::testing::Test {
    CManualClock clock;
    CRandom random{5};
    EventLog screen;
    CSilentSound sound;
    std::unique_ptr<CComputerGameSession> game;

    void Make(const std::vector<int>& levels) {
        std::vector<BotConfig> bots;
        for (size_t i = 0; i < levels.size(); ++i)
            bots.push_back({levels[i], BotName(BotBaseName(static_cast<int>(i)), levels[i]),
                            static_cast<uint32_t>(i + 3)});
        game = std::make_unique<CComputerGameSession>(
            SessionServices{clock, random, screen, sound, nullptr, {}}, "Eve", bots);
        Run(500);
    }
    void Run(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10) {
            game->Hub().Pump();
            clock.Advance(10);
        }
    }
};

TEST_F(ComputerGame, RestartingEndsTheBotsRoundAndStartsTheNextAtOnce) {
    Make({3, 3});
    ASSERT_GE(game->Engine()->OwnTable(), 0);
    game->Server()->StartRound();
    Run(8000);
    ASSERT_TRUE(game->Server()->RoundRunning());
    ASSERT_EQ(screen.Count(GameEventType::GAME_START), 1);

    EXPECT_TRUE(game->RestartRound());
    Run(1000);
    EXPECT_EQ(screen.Count(GameEventType::GAME_OVER, Code(GameOverCase::ALL_OVER)), 1);
    EXPECT_EQ(screen.Count(GameEventType::GAME_START), 2);
    EXPECT_TRUE(game->Server()->RoundRunning());
    EXPECT_TRUE(game->Engine()->Playing());
    for (size_t i = 0; i < game->BotCount(); ++i) {
        EXPECT_TRUE(game->BotEngine(i).Playing()) << i;
        EXPECT_EQ(game->Bot(i).Stats().rounds, 2) << i;
    }
    // Between rounds it simply starts one.
    game->Server()->EndRound();
    Run(500);
    EXPECT_FALSE(game->Server()->RoundRunning());
    EXPECT_TRUE(game->RestartRound());
    Run(500);
    EXPECT_TRUE(game->Server()->RoundRunning());
    EXPECT_EQ(screen.Count(GameEventType::GAME_START), 3);
}

}  // namespace
