// SPDX-License-Identifier: GPL-3.0-or-later
// A player's link cut in the middle of a round, between network namespaces: the session
// rides through a short cut, and a player whose link broke takes its seat back with
// nothing lost either way.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "CHomeNetwork.h"
#include "DeliveryChecks.h"
#include "GameEvents.h"
#include "NetplayFixture.h"

namespace {

using namespace std::chrono_literals;

// Everything the home sends or receives is dropped while it lasts.
class CCut {
public:
    explicit CCut(std::string ns) : ns(std::move(ns)) {
        CHomeNetwork::Run(this->ns, "nft add table inet cut && "
                                    "nft add chain inet cut in \"{ type filter hook input priority 0 ; policy drop ; }\" && "
                                    "nft add chain inet cut out \"{ type filter hook output priority 0 ; policy drop ; }\"");
    }
    ~CCut() { CHomeNetwork::Run(ns, "nft delete table inet cut"); }

private:
    std::string ns;
};

bool SawText(const CNetPlayer& p, const std::string& text) {
    return p.sink.WaitFor([&](const SinkState& s) { return s.CountText(TextEventKind::LINK_STATUS, text) > 0; });
}

TEST(Rejoin, APlayerWhoseLinkBrokeTakesItsSeatBackAndPlaysOn) {
    const std::string why = CHomeNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    CHomeNetwork net;
    if (!net.Ready()) GTEST_SKIP() << "network namespaces are not available here";

    TransportLimits quick;  // a broken link within seconds, and a grace to come back in
    quick.notAnsweringMs = 1500;
    quick.peerTimeoutMinMs = 2500;
    quick.peerTimeoutMaxMs = 3500;
    quick.rejoinGraceMs = 15000;
    // The server outside, Ann next to it, Bob at home behind the gateway.
    std::unique_ptr<CHostedGame> game;
    CHomeNetwork::RunIn(net.outside, [&] { game = std::make_unique<CHostedGame>(2, quick); });
    ASSERT_TRUE(game->Hosting());
    const std::string address = std::string(CHomeNetwork::OUTSIDE_ADDRESS) + game->address.substr(game->address.find(':'));
    CNetPlayer ann("Ann", quick), bob("Bob", quick);
    CHomeNetwork::RunIn(net.gateway, [&] { ASSERT_TRUE(ann.Join(address)); });
    ASSERT_GE(ann.WaitForTable(), 0);
    CHomeNetwork::RunIn(net.home, [&] { ASSERT_TRUE(bob.Join(address)); });
    ASSERT_GE(bob.WaitForTable(), 0);
    const int32_t bobId = bob.Id();
    const int bobTable = bob.Table();
    game->server.StartRound();
    for (CNetPlayer* p : {&ann, &bob})
        ASSERT_TRUE(p->sink.WaitFor([](const SinkState& s) { return s.Count(GameEventType::NEW_PIECE) > 0; }));

    std::vector<std::string> lines;
    std::vector<int32_t> bobCast, annCast;
    auto chat = [&](const std::string& line) {
        lines.push_back(line);
        ann.engine.SendChat(PlayerAction::CHAT, line);
        bob.engine.SendChat(PlayerAction::CHAT, line);
    };
    {
        CCut cut(net.home);
        // In flight when the link breaks...
        bobCast = delivery::GainAndCast(bob);
        annCast = delivery::GainAndCast(ann);
        chat("in flight");
        EXPECT_TRUE(SawText(ann, "Bob is not answering"));
        EXPECT_TRUE(SawText(ann, "Bob lost the connection"));
        EXPECT_TRUE(SawText(bob, "The connection is lost: joining again..."));
        chat("while away");  // ...and sent while it is broken
        std::this_thread::sleep_for(1s);
    }
    // Back in: the same player at the same table, the round still on, Bob's table shown.
    EXPECT_TRUE(SawText(ann, "Bob is back"));
    EXPECT_TRUE(SawText(bob, "Back in the game"));
    EXPECT_EQ(bob.Id(), bobId);
    EXPECT_EQ(game->server.SeatAt(bobTable), bobId);
    EXPECT_TRUE(game->server.RoundRunning());
    EXPECT_TRUE(bob.engine.Playing());
    const size_t shown = ann.sink.Copy().Shown(bobTable);
    EXPECT_TRUE(ann.sink.WaitFor([&](const SinkState& s) { return s.Shown(bobTable) > shown; }));
    chat("welcome back");
    delivery::ExpectCastsOnceInOrder(ann, bob, {bobCast});
    delivery::ExpectCastsOnceInOrder(bob, ann, {annCast});
    delivery::ExpectChatOnceInOrder(bob, "Ann", lines);
    delivery::ExpectChatOnceInOrder(ann, "Bob", lines);
    delivery::ExpectChatOnceInOrder(bob, "Bob", lines);  // its own lines come back from the server
}

}  // namespace
