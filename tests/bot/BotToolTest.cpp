// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-bot as a maintainer runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "CBotClient.h"
#include "CTimerService.h"
#include "HostedForBots.h"

namespace {

// Each test runs the built mivara-bot program through the shell and judges it by its exit code and
// printed text. Bot() starts the program, gathers its output until it ends, and hands both back in
// a ToolRun. Exit code 0 stands for success, 1 for a game that could not be joined, and 2 for
// arguments the program refuses. The test for a full game also hosts a server in this process, so
// the program meets a real one over loopback.
struct ToolRun {
    int exit = -1;
    std::string out;
};

ToolRun Bot(const std::string& args) {
    ToolRun r;
    // The arguments reach the shell unquoted so that it splits them; an argument with special
    // characters must bring its own quotes. Standard error is merged in, so the tests find
    // messages on either stream.
    std::string command = std::string("'") + MIVARA_BOT_BIN + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int status = pclose(pipe);
    // A program killed by a signal has no exit code and reports -1, which matches none of the
    // codes expected here.
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(BotToolTest, LocalRoundsPrintWinnersAndTheSummary) {
    // Two levels for three bots: the list starts again after its end, so the third bot, Grace,
    // gets level 2 like Ada.
    ToolRun r = Bot("--local 3 --rounds 2 --levels 2,5 --seed 4");
    EXPECT_EQ(r.exit, 0) << r.out;
    EXPECT_NE(r.out.find("round 1: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("round 2: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ada (bot 2)"), std::string::npos);
    EXPECT_NE(r.out.find("Alan (bot 5)"), std::string::npos);
    EXPECT_NE(r.out.find("Grace (bot 2)"), std::string::npos);
    EXPECT_NE(r.out.find("average length: "), std::string::npos);
    EXPECT_NE(r.out.find("spells cast:"), std::string::npos);
    EXPECT_EQ(Bot("--local 3 --rounds 2 --levels 2,5 --seed 4").out, r.out);  // seeded
}

// A game with no free table, and an address the game cannot reach yet: 1, and why.
TEST(BotToolTest, ABotThatFindsNoTableOrAnIpv6AddressExitsWithOne) {
    CRandom random(5);
    CGameServer server(random);
    const uint16_t port = HostForBots(server, "Full", 1);
    ASSERT_NE(port, 0);
    CTimerService timers;
    CBotClient sitting({3, "Ada (bot 3)", 1}, timers);
    ASSERT_TRUE(sitting.Join("127.0.0.1:" + std::to_string(port)));
    // Joining goes on in the background, so this polls for up to 500 x 10 ms = 5 s. The only table
    // must be taken before the program runs, or it would find a seat.
    for (int i = 0; i < 500 && sitting.GetState() != CBotClient::State::Playing; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(sitting.GetState(), CBotClient::State::Playing);

    ToolRun full = Bot("127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(full.exit, 1) << full.out;
    EXPECT_NE(full.out.find("0 of 1 bots joined"), std::string::npos) << full.out;
    EXPECT_NE(full.out.find("is full: no table for 1 of 1 bots"), std::string::npos) << full.out;
    server.CloseGame();

    // The inner quotes keep the shell from reading the square brackets as a file name pattern.
    for (const char* v6 : {"'[2001:db8::1]:24680'", "2001:db8::1", "::1"}) {
        ToolRun r = Bot(v6);
        EXPECT_EQ(r.exit, 1) << v6 << "\n" << r.out;
        EXPECT_NE(r.out.find("Mivara does not speak IPv6 yet: use the host's IPv4 address"), std::string::npos) << r.out;
    }
}

TEST(BotToolTest, BadArgumentsAreRefused) {
    // The empty string runs the program with no arguments at all, which is refused too.
    for (const char* args : {"", "--local 1", "--local 17", "--local 2 --level 6",
                             "--local 2 --levels 1,x", "--local 2 --level 2 --levels 3",
                             "localhost --rounds 3", "--local 2 localhost", "--frobnicate"}) {
        ToolRun r = Bot(args);
        EXPECT_EQ(r.exit, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << args;
    }
    ToolRun help = Bot("--help");
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("--local K"), std::string::npos);
}

}  // namespace
