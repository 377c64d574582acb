// SPDX-License-Identifier: GPL-3.0-or-later
// Computer players in a network game: they join a hosted game over ENet on loopback, sit
// down, play, and know when the host closes the game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CBotClient.h"
#include "CTimerService.h"
#include "HostedForBots.h"

namespace {

// Polls every 10 ms and returns as soon as the condition holds. Only the sleeps are counted, so
// slow conditions stretch the limit, and the condition gets one last look when time is up.
template <class Condition>
bool WaitFor(Condition condition, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST(BotClientTest, BotsJoinAHostedGamePlayAndLeaveWhenItCloses) {
    CRandom random(5);
    CGameServer server(random);
    const uint16_t port = HostForBots(server, "Bots", 4);
    ASSERT_NE(port, 0);

    CTimerService timers;
    CBotClient ada({5, "Ada (bot 5)", 1}, timers), alan({5, "Alan (bot 5)", 2}, timers);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(ada.Join(address));
    ASSERT_TRUE(alan.Join(address));
    ASSERT_TRUE(WaitFor([&] { return server.SeatAt(0) != 0 && server.SeatAt(1) != 0; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return ada.GetState() == CBotClient::State::Playing; }, 5000));

    server.StartRound();
    EXPECT_TRUE(WaitFor([&] {
        return ada.Player().Stats().pieces >= 2 && alan.Player().Stats().pieces >= 2;
    }, 10000));
    EXPECT_EQ(ada.Player().Stats().rounds, 1);

    server.CloseGame();
    EXPECT_TRUE(WaitFor([&] {
        return ada.GetState() == CBotClient::State::Over && alan.GetState() == CBotClient::State::Over;
    }, 5000));
}

TEST(BotClientTest, NobodyThereIsAFailure) {
    CTimerService timers;
    CBotClient bot({3, "Ken (bot 3)", 1}, timers);
    EXPECT_FALSE(bot.Join("no such host:not a port"));
    EXPECT_EQ(bot.GetState(), CBotClient::State::Failed);
}

}  // namespace

// A name travels in 13 bytes: a long base gives way, so the level is never cut off, and a
// character is never split.
TEST(BotClientTest, ABotsNameKeepsItsLevelWithinThirteenBytes) {
    const struct {
        const char* base;
        const char* name;
    } cases[] = {
        {"Ada", "Ada (bot 3)"},
        {"Grace", "Grace (bot 3)"},
        {"Outsider1", "Outsi (bot 3)"},
        {"Zo\xc3\xab\xc3\xab", "Zo\xc3\xab (bot 3)"},  // "Zoëë": the second ë would not fit
    };
    for (const auto& c : cases) EXPECT_EQ(BotName(c.base, 3), c.name) << c.base;
}
