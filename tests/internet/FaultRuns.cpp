// SPDX-License-Identifier: GPL-3.0-or-later
// Faults on a real link between network namespaces, with the transport's own timeouts:
// cuts of a few seconds, of longer than the link's timeout and of about the grace, a lossy
// link, and the time each notice takes. Long runs: `make faults`, as root; never part of make test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CHomeNetwork.h"
#include "DeliveryChecks.h"
#include "GameEvents.h"
#include "NetplayFixture.h"
#include "SpellCatalogue.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace delivery;

// An nftables table in one namespace that filters everything it sends and receives with
// `verdict` ("drop" cuts the link; "numgen random mod 100 < 5 drop" loses 5 %).
class CFilter {
public:
    CFilter(std::string ns, const std::string& verdict) : ns(std::move(ns)) {
        CHomeNetwork::Run(
            this->ns,
            "nft add table inet fault && "
            "nft add chain inet fault in \"{ type filter hook input priority 0 ; }\" && "
            "nft add chain inet fault out \"{ type filter hook output priority 0 ; }\" && "
            "nft add rule inet fault in " +
                verdict +
                " && "
                "nft add rule inet fault out " +
                verdict);
    }
    ~CFilter() { CHomeNetwork::Run(ns, "nft delete table inet fault"); }

private:
    std::string ns;
};

// A second path between the home and the outside through a slow wire: each namespace's tap
// on a vde_switch of its own, and wirefilter between the two switches adding `delay` ms
// (wirefilter's "mean+spread") each way. The outside is 10.78.0.1 on it, the home 10.78.0.2.
class CSlowWire {
public:
    static constexpr const char* OUTSIDE_ADDRESS = "10.78.0.1";
    static constexpr const char* HOME_ADDRESS = "10.78.0.2";

    CSlowWire(const CHomeNetwork& net, const std::string& delay) {
        char pattern[] = "/tmp/mivara-wire-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        dir = pattern;
        const std::string id = std::to_string(getpid());
        const std::vector<std::pair<std::string, std::string>> ends = {
            {net.outside, OUTSIDE_ADDRESS}, {net.home, HOME_ADDRESS}};
        for (size_t i = 0; i < ends.size(); ++i) {
            const std::string tap = "mvt" + std::to_string(i) + "x" + id;
            const std::string sw = dir + "/switch" + std::to_string(i);
            if (!CHomeNetwork::Run(ends[i].first, "vde_switch -s " + sw + " -tap " + tap +
                                                      " -daemon -p " + sw + ".pid") ||
                !CHomeNetwork::Run(ends[i].first, "for i in $(seq 50); do ip link show " + tap +
                                                      " && break; sleep 0.1; done; ip addr add " +
                                                      ends[i].second + "/24 dev " + tap +
                                                      " && ip link set " + tap + " up"))
                return;
        }
        ready = std::system(("wirefilter -v " + dir + "/switch0:" + dir + "/switch1 -d " + delay +
                             " --daemon --pidfile " + dir + "/wire.pid >/dev/null 2>&1")
                                .c_str()) == 0;
    }
    ~CSlowWire() {
        if (dir.empty())
            return;
        for (const char* pid : {"/wire.pid", "/switch0.pid", "/switch1.pid"})
            (void)!std::system(
                ("test -f " + dir + pid + " && kill $(cat " + dir + pid + ") 2>/dev/null").c_str());
        (void)!std::system(("rm -rf " + dir).c_str());
    }
    bool Ready() const { return ready; }

private:
    std::string dir;
    bool ready = false;
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The server outside, Ann next to it on the gateway, Bob at home: a round on.
class FaultRun : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = CHomeNetwork::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
        if (!net.Ready())
            GTEST_SKIP() << "network namespaces are not available here";
        CHomeNetwork::RunIn(net.outside, [&] { game = std::make_unique<CHostedGame>(2); });
        ASSERT_TRUE(game->Hosting());
        ServerLimits talkative;  // the runs count every line; the flood limits are not under test
        talkative.chatLines = 1000;
        talkative.addressChatLines = 2000;
        talkative.chatWindowMs = 1000;
        talkative.earnedCastsOnly = false;  // the runs make their spell blocks by hand
        talkative.silentSeatMs = 0;         // and hold the tables through a cut on purpose
        game->server.SetLimits(talkative);
        const std::string address = std::string(CHomeNetwork::OUTSIDE_ADDRESS) +
                                    game->address.substr(game->address.find(':'));
        CHomeNetwork::RunIn(net.gateway, [&] { ASSERT_TRUE(ann.Join(address)); });
        ASSERT_GE(ann.WaitForTable(), 0);
        const std::string bobAddress =
            bobVia.empty() ? address : bobVia + game->address.substr(game->address.find(':'));
        CHomeNetwork::RunIn(net.home, [&] { ASSERT_TRUE(bob.Join(bobAddress)); });
        ASSERT_GE(bob.WaitForTable(), 0);
        game->server.StartRound();
        for (CNetPlayer* p : {&ann, &bob})
            ASSERT_TRUE(p->sink.WaitFor(
                [](const SinkState& s) { return s.Count(GameEventType::NEW_PIECE) > 0; }));
    }

    bool Saw(const CNetPlayer& p, const std::string& text,
             std::chrono::milliseconds wait = NETPLAY_WAIT) {
        return p.sink.WaitFor(
            [&](const SinkState& s) { return s.CountText(TextEventKind::LINK_STATUS, text) > 0; },
            wait);
    }
    // Both cast; each sees the other's casts exactly once, in the order cast.
    void CastBothWays() {
        casts[&ann].push_back(GainAndCast(ann));
        casts[&bob].push_back(GainAndCast(bob));
    }
    // Nobody plays through a cut: a table left to itself fills up in about twenty seconds,
    // and the round would end for a reason that is not the link's.
    void HoldTables(bool hold) {
        for (CNetPlayer* p : {&ann, &bob}) {
            if (hold) p->engine.Pause();
            else p->engine.Resume();
        }
    }
    // Chat both ways, `count` lines each, `gap` apart.
    void ChatBothWays(const std::string& tag, int count, std::chrono::milliseconds gap) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(tag + " " + std::to_string(i));
            ann.engine.SendChat(PlayerAction::CHAT, lines.back());
            bob.engine.SendChat(PlayerAction::CHAT, lines.back());
            std::this_thread::sleep_for(gap);
        }
        sentLines.insert(sentLines.end(), lines.begin(), lines.end());
    }
    void ExpectEverythingHeard() {
        ExpectCastsOnceInOrder(bob, ann, casts[&ann]);
        ExpectCastsOnceInOrder(ann, bob, casts[&bob]);
        ExpectChatOnceInOrder(bob, "Ann", sentLines);
        ExpectChatOnceInOrder(ann, "Bob", sentLines);
    }
    // A cut of the home's link for `length` in the middle of the round, chatting through it.
    void Partition(std::chrono::seconds length) {
        ChatBothWays("before", 3, 100ms);
        {
            CFilter cut(net.home, "drop");
            CastBothWays();
            HoldTables(true);
            ChatBothWays("during", static_cast<int>(length.count()), 1s);
        }
        HoldTables(false);
        ChatBothWays("after", 3, 100ms);
        ExpectEverythingHeard();
        EXPECT_TRUE(game->server.RoundRunning());
        const size_t shown = ann.sink.Copy().Shown(bob.Table());
        EXPECT_TRUE(ann.sink.WaitFor([&](const SinkState& s) {
            return s.Shown(bob.Table()) > shown;
        })) << "Bob's table is not seen again";
    }

    CHomeNetwork net;
    std::string bobVia;  // another address of the server for Bob
    std::unique_ptr<CHostedGame> game;
    CNetPlayer ann{"Ann"}, bob{"Bob"};
    std::vector<std::string> sentLines;
    std::map<const CNetPlayer*, std::vector<std::vector<int32_t>>> casts;
};

TEST_F(FaultRun, APartitionOfThreeSecondsLosesNothing) {
    Partition(3s);
}

TEST_F(FaultRun, APartitionOfTenSecondsKeepsTheRoundWhole) {
    Partition(10s);
}

// Past the transport's timeout: the link breaks and Bob rejoins; what either side sent
// meanwhile, and what the broken link still had in flight, arrives after the rejoin.
TEST_F(FaultRun, ATwentyFiveSecondCutEndsInARejoinThatLosesNothing) {
    Partition(25s);
    EXPECT_TRUE(Saw(ann, "Bob is back"));
}

// About the grace: back in, nothing is lost; out, Bob is told what never got there.
TEST_F(FaultRun, AFortyFiveSecondPartitionEndsInARejoinOrGoingOut) {
    const int32_t bobId = bob.Id();
    const int bobTable = bob.Table();
    const auto start = Clock::now();
    {
        CFilter cut(net.home, "drop");
        CastBothWays();
        HoldTables(true);
        ChatBothWays("during", 3, 1s);
        ASSERT_TRUE(Saw(ann, "Bob is not answering", 30s));
        std::printf("[figure] \"Bob is not answering\" at Ann after %.1f s\n", SecondsSince(start));
        ASSERT_TRUE(Saw(ann, "Bob lost the connection", 40s));
        std::printf("[figure] \"Bob lost the connection\" at Ann after %.1f s\n",
                    SecondsSince(start));
        ChatBothWays("away", 3, 1s);
        std::this_thread::sleep_until(start + 45s);
    }
    HoldTables(false);
    const bool back = Saw(ann, "Bob is back", 40s);
    std::printf("[figure] after 45 s cut: %s %.1f s after the cut began\n",
                back ? "Bob is back" : "Bob is out", SecondsSince(start));
    if (back) {
        EXPECT_EQ(bob.Id(), bobId);
        EXPECT_EQ(game->server.SeatAt(bobTable), bobId);
        ExpectEverythingHeard();
    } else {
        EXPECT_TRUE(ann.sink.WaitFor(
            [](const SinkState& s) { return s.Count(GameEventType::GAME_OVER) > 0; }, 60s));
        EXPECT_TRUE(Saw(bob, "Not delivered: away 2", 60s));
    }
}

TEST_F(FaultRun, FivePercentLossKeepsTheGamePlayable) {
    CFilter loss(net.home, "numgen random mod 100 < 5 drop");
    CastBothWays();
    ChatBothWays("lossy", 60, 100ms);
    CastBothWays();
    ExpectEverythingHeard();
    EXPECT_TRUE(game->server.RoundRunning());
    EXPECT_EQ(bob.tap.Copy().lost, 0);
}

// Bob reaches the server over a wire with 150 ms +- 20 ms round trip.
class SlowWireRun : public FaultRun {
protected:
    void SetUp() override {
        const std::string why = CHomeNetwork::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
        if (std::system("command -v vde_switch >/dev/null && command -v wirefilter >/dev/null") !=
            0)
            GTEST_SKIP() << "needs vde2";
        wire = std::make_unique<CSlowWire>(net, "75+10U");
        ASSERT_TRUE(wire->Ready());
        bobVia = CSlowWire::OUTSIDE_ADDRESS;
        FaultRun::SetUp();
    }
    std::unique_ptr<CSlowWire> wire;
};

TEST_F(SlowWireRun, CastsAndChatArriveOnceAndInOrder) {
    // Bob's own line comes back from the server: one round trip over the wire each.
    for (int i = 0; i < 5; ++i) {
        const std::string line = "echo " + std::to_string(i);
        const auto sent = Clock::now();
        bob.engine.SendChat(PlayerAction::CHAT, line);
        ASSERT_TRUE(bob.sink.WaitFor(
            [&](const SinkState& s) {
                return s.CountText(TextEventKind::CHAT, "Bob> " + line) > 0;
            },
            5s));
        std::printf("[figure] chat round trip over the slow wire: %.0f ms\n",
                    1000 * SecondsSince(sent));
        sentLines.push_back(line);
        ann.engine.SendChat(PlayerAction::CHAT, line);  // and the same line the other way
    }
    for (int i = 0; i < 3; ++i) {
        CastBothWays();
        ChatBothWays("slow " + std::to_string(i), 5, 50ms);
    }
    ExpectEverythingHeard();
}

TEST_F(FaultRun, AKilledServerIsConnexionLostAtEveryClient) {
    const auto start = Clock::now();
    CFilter gone(net.outside, "drop");  // the server's machine falls silent at once
    for (CNetPlayer* p : {&ann, &bob}) {
        ASSERT_TRUE(p->sink.WaitFor(
            [](const SinkState& s) { return s.Count(GameEventType::CONNECTION_OVER) > 0; }, 120s))
            << p->name;
        std::printf("[figure] \"Connexion Lost\" at %s %.1f s after the server fell silent\n",
                    p->name.c_str(), SecondsSince(start));
    }
}

}  // namespace
