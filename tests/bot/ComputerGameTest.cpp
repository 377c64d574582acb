// SPDX-License-Identifier: GPL-3.0-or-later
// The game against the computer as its player meets it: a round can be cut short and the
// next one started at once.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "CComputerGameSession.h"
#include "CManualClock.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"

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

struct Rig {
    CManualClock clock;
    CRandom random{5};
    EventLog screen;
    CSilentSound sound;
    std::unique_ptr<CComputerGameSession> game;

    void Make(const std::vector<int>& levels, uint32_t seed = 3) {
        std::vector<BotConfig> bots;
        for (size_t i = 0; i < levels.size(); ++i)
            bots.push_back({levels[i], BotName(BotBaseName(static_cast<int>(i)), levels[i]),
                            static_cast<uint32_t>(i + seed)});
        game = std::make_unique<CComputerGameSession>(
            SessionServices{clock, random, screen, sound, nullptr, {}}, "Eve", bots);
        Advance(500);
    }
    void Advance(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10) {
            game->Hub().Pump();
            clock.Advance(10);
        }
    }
};

struct ComputerGame : ::testing::Test, Rig {};

TEST_F(ComputerGame, RestartingEndsTheBotsRoundAndStartsTheNextAtOnce) {
    Make({3, 3});
    ASSERT_GE(game->Engine()->OwnTable(), 0);
    game->Server()->StartRound();
    Advance(8000);
    ASSERT_TRUE(game->Server()->RoundRunning());
    ASSERT_EQ(screen.Count(GameEventType::GAME_START), 1);

    EXPECT_TRUE(game->RestartRound());
    Advance(1000);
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
    Advance(500);
    EXPECT_FALSE(game->Server()->RoundRunning());
    EXPECT_TRUE(game->RestartRound());
    Advance(500);
    EXPECT_TRUE(game->Server()->RoundRunning());
    EXPECT_EQ(screen.Count(GameEventType::GAME_START), 3);
}

// Which way the first bot's first piece first moves (-1 left, 1 right, 0 not at all), with
// or without LSD from the start of the round.
int FirstMove(Rig& test, uint32_t seed, bool lsd) {
    test.Make({1, 1}, seed);
    test.game->Server()->StartRound();
    if (lsd) test.game->Server()->CastAtEveryone(Code(SpellKind::LSD));
    CGameEngine& engine = test.game->BotEngine(0);
    int32_t start = -1;
    for (int step = 0; step < 400; ++step) {
        test.Advance(10);
        if (!engine.PieceActive()) continue;
        if (start < 0) start = engine.PieceColumn();
        if (engine.PieceColumn() != start) return engine.PieceColumn() > start ? 1 : -1;
    }
    return 0;
}

TEST(ComputerGameHands, UnderLsdABeginnerMovesTheWrongWay) {
    // A beginner presses the key it means and the swapped keys do the other thing: the piece
    // goes the other way from where the same bot takes it with its keys as usual.
    int compared = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Rig plain, troubled;
        const int meant = FirstMove(plain, seed, false);
        const int made = FirstMove(troubled, seed, true);
        if (meant == 0 || made == 0) continue;
        ++compared;
        EXPECT_EQ(made, -meant) << "seed " << seed;
        EXPECT_GT(troubled.game->Bot(0).Stats().swappedPresses, 0);
        EXPECT_EQ(plain.game->Bot(0).Stats().swappedPresses, 0);
    }
    EXPECT_GE(compared, 2);
}

}  // namespace
