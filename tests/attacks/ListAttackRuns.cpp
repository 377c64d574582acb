// SPDX-License-Identifier: GPL-3.0-or-later
// The online list (mivara-list) against a stranger with many addresses, between network
// namespaces of our own: a report flood from 300 addresses while a real mivara-server
// reports its two rooms, and slowloris from 32 addresses while a player fetches the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AttackFigures.h"
#include "CAttackNetwork.h"
#include "CHomeNetwork.h"
#include "CServerProgram.h"
#include "CTcpConnection.h"

namespace {

using namespace std::chrono_literals;

constexpr int ROOMS = 0, PLAYER = 1, FLOOD_A = 2, FLOOD_B = 3;
constexpr int FETCH_LIMIT_MS = 5000;  // the game's own wait for the list

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ListAttackRun : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = CHomeNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        net = std::make_unique<CAttackNetwork>(4);
        if (!net->Ready()) GTEST_SKIP() << "network namespaces are not available here";
        list = std::make_unique<CServerProgram>(
            net->server, std::vector<std::string>{MIVARA_LIST, "--port", "0", "--steady", "3"});
        const std::string p = list->WaitFor("listening on port ([0-9]+)");
        ASSERT_FALSE(p.empty()) << "the list did not start";
        port = std::stoi(p);
    }
    // Addresses 10.80.side.first ... first+count-1 on that side.
    std::vector<std::string> Addresses(int side, int first, int count) {
        std::vector<std::string> all;
        for (int n = first; n < first + count; ++n) {
            EXPECT_TRUE(n == 2 || net->AddAddress(side, n));
            all.push_back("10.80." + std::to_string(side) + "." + std::to_string(n));
        }
        return all;
    }
    // games.json as a player on side PLAYER gets it, and how long it took.
    std::string FetchGames(double* seconds) {
        std::string answer;
        const auto start = AttackClock::now();
        CHomeNetwork::RunIn(net->sides[PLAYER], [&] {
            answer = HttpGet(CAttackNetwork::SideAddress(PLAYER), CAttackNetwork::ServerAddress(PLAYER), port,
                             "/mivara/games.json", FETCH_LIMIT_MS);
        });
        *seconds = SecondsSince(start);
        return answer.find("{\"games\":") == std::string::npos ? "" : answer;
    }

    std::unique_ptr<CAttackNetwork> net;
    std::unique_ptr<CServerProgram> list;
    int port = 0;
};

bool BothRealRooms(const std::string& games) {
    return games.find("\"Real 1\"") != std::string::npos && games.find("\"Real 2\"") != std::string::npos;
}

// A real mivara-server reports two rooms every second until they are steady; then 300
// addresses report fake games (999 players on 16 tables, named like the real room) at about
// 1000 reports a second for 15 s. A player reads the list throughout.
TEST_F(ListAttackRun, EveryRealRoomStaysThroughAReportFloodFromThreeHundredAddresses) {
    CServerProgram rooms(net->sides[ROOMS],
                         {MIVARA_SERVER, "--rooms", "2", "--name", "Real", "--port", "24681", "--bots", "0",
                          "--no-console", "--no-port-mapping", "--heartbeat", "1", "--list-server",
                          CAttackNetwork::ServerAddress(ROOMS) + ":" + std::to_string(port)});
    double took = 0;
    const auto waitStart = AttackClock::now();
    while (!BothRealRooms(FetchGames(&took)) && SecondsSince(waitStart) < 60) std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(BothRealRooms(FetchGames(&took))) << "the real rooms were never listed";
    std::this_thread::sleep_for(4s);  // past --steady: the rooms have reported steadily

    std::vector<std::vector<std::string>> groups;  // one sending thread each
    for (int side : {FLOOD_A, FLOOD_B}) {
        const std::vector<std::string> all = Addresses(side, 10, 150);
        for (size_t g = 0; g < 5; ++g) groups.emplace_back(all.begin() + static_cast<long>(g * 30), all.begin() + static_cast<long>(g * 30 + 30));
    }
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0}, accepted{0};
    std::vector<std::thread> flood;
    for (size_t g = 0; g < groups.size(); ++g)
        flood.emplace_back([&, g] {
            const int side = g < 5 ? FLOOD_A : FLOOD_B;
            CHomeNetwork::RunIn(net->sides[static_cast<size_t>(side)], [&] {
                const auto start = AttackClock::now();
                for (uint64_t i = 0; !stop; ++i) {
                    std::this_thread::sleep_until(start + std::chrono::microseconds(10000 * i));  // 100/s a thread
                    const std::string& from = groups[g][i % groups[g].size()];
                    const std::string answer =
                        HttpGet(from, CAttackNetwork::ServerAddress(side), port,
                                "/mivara/submitip.php?n=Mivara%201&mp=16&pl=999&pp=" + std::to_string(20000 + i % 5000), 2000);
                    ++sent;
                    accepted += answer.find(" 200 ") != std::string::npos;
                }
            });
        });
    const auto floodStart = AttackClock::now();
    int reads = 0, kept = 0, answered = 0;
    double slowest = 0;
    size_t listed = 0;
    std::string last;
    while (SecondsSince(floodStart) < 15) {
        const std::string games = FetchGames(&took);
        ++reads;
        answered += !games.empty();
        kept += BothRealRooms(games);
        slowest = std::max(slowest, took);
        if (!games.empty()) last = games;
        std::this_thread::sleep_for(250ms);
    }
    stop = true;
    for (std::thread& t : flood) t.join();
    const double seconds = SecondsSince(floodStart);
    listed = Occurrences(last, "\"name\":");
    Figure("300-address report flood: real rooms in games.json",
           Format("%.0f of %.0f reads", kept, reads) + Format(" (%.0f reports/s, %.0f taken)", static_cast<double>(sent) / seconds, static_cast<double>(accepted)),
           "every read", kept == reads);
    Figure("... games.json during the flood", Format("%.0f answered, slowest %.2f s", answered, slowest) + Format(", %.0f listed", static_cast<double>(listed)),
           "answered within 1 s", answered == reads && slowest <= 1.0);
    Figure("... players a fake game shows", last.find("\"players\":999") == std::string::npos ? "at most its tables" : "999",
           "no more than its tables", last.find("\"players\":999") == std::string::npos);
    EXPECT_EQ(kept, reads);
    EXPECT_EQ(answered, reads);
}

// 32 addresses hold 4 connections each, each trickling a header line every half second
// (and connecting again when the list cuts it off); a player reads games.json meanwhile.
TEST_F(ListAttackRun, GamesJsonIsAnsweredWithinASecondUnderSlowlorisFromThirtyTwoAddresses) {
    const std::vector<std::string> from = Addresses(FLOOD_A, 10, 32);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> held{0}, cut{0};
    std::thread slowloris([&] {
        CHomeNetwork::RunIn(net->sides[FLOOD_A], [&] {
            const std::string to = CAttackNetwork::ServerAddress(FLOOD_A);
            const std::string start = "GET /mivara/games.json HTTP/1.1\r\nHost: list\r\n";
            std::vector<std::unique_ptr<CTcpConnection>> slow;
            for (const std::string& a : from)
                for (int i = 0; i < 4; ++i) {
                    slow.push_back(std::make_unique<CTcpConnection>(a, to, port));
                    slow.back()->Send(start);
                }
            for (int line = 0; !stop; ++line) {
                uint64_t open = 0;
                for (size_t i = 0; i < slow.size(); ++i) {
                    if (slow[i]->Answered() || !slow[i]->Send("X-Slow-" + std::to_string(line) + ": x\r\n")) {
                        ++cut;
                        slow[i] = std::make_unique<CTcpConnection>(from[i / 4], to, port);
                        slow[i]->Send(start);
                    }
                    open += slow[i]->Open();
                }
                held = open;
                std::this_thread::sleep_for(500ms);
            }
        });
    });
    std::this_thread::sleep_for(3s);  // every connection in place, trickling
    std::vector<double> times;
    int answered = 0;
    const auto start = AttackClock::now();
    while (SecondsSince(start) < 15) {
        double took = 0;
        answered += !FetchGames(&took).empty();
        times.push_back(took);
        std::this_thread::sleep_for(500ms);
    }
    stop = true;
    slowloris.join();
    std::sort(times.begin(), times.end());
    Figure("slowloris, 32 addresses x 4: games.json",
           Format("%.0f of %.0f answered, median %.3f s", answered, static_cast<double>(times.size()), times[times.size() / 2]) +
               Format(", worst %.3f s", times.back()),
           "every one within 1 s", answered == static_cast<int>(times.size()) && times.back() <= 1.0);
    Figure("... the slow connections", Format("%.0f held open, %.0f cut off and opened again", static_cast<double>(held), static_cast<double>(cut)),
           "(the attack)", true);
    EXPECT_EQ(answered, static_cast<int>(times.size()));
    EXPECT_LE(times.back(), 1.0);
}

}  // namespace
