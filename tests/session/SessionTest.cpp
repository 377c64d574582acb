// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of game without a window: a server alone, headless players, and a hosted game
// whose own player joins over loopback. What a session starts, its destructor ends, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>

#include "CComputerGameSession.h"
#include "CHeadlessClientSession.h"
#include "CHostDiscovery.h"
#include "CHostedSession.h"
#include "CJoinedSession.h"
#include "CServerSession.h"
#include "CSessionCloser.h"
#include "CSoloSession.h"
#include "GameEvents.h"
#include "NetplayFixture.h"

namespace {

// Sessions made by one test share the timers, the random source and the silent sound, but players
// get a sink each, so events can be told apart. The fixture outlives the locals of a test body, so
// these services are still there when the sessions end.
class SessionTest : public ::testing::Test {
protected:
    SessionServices ServicesFor(CRecordingSink& sink) {
        return SessionServices{timers, random, sink, sound, nullptr, {}};
    }
    static bool Seated(const CRecordingSink& sink) {
        return sink.WaitFor(
            [](const SinkState& s) { return s.Count(GameEventType::OWN_TABLE) > 0; });
    }
    static bool HeardTheEnd(const CRecordingSink& sink) {
        return sink.WaitFor(
            [](const SinkState& s) { return s.Count(GameEventType::CONNECTION_OVER) > 0; });
    }
    // Position of the first event of this type, or -1 if there was none. For an order of 7, 9, 7
    // the type 9 gives 1 and the type 7 gives 0.
    static long IndexOf(const SinkState& s, int32_t type) {
        const auto at = std::find(s.order.begin(), s.order.end(), type);
        return at == s.order.end() ? -1 : static_cast<long>(at - s.order.begin());
    }

    CTimerService timers;
    CRandom random{5};
    CSilentSound sound;
    CRecordingSink unused, ann, bob;
};

TEST_F(SessionTest, AServerAloneSeatsHeadlessPlayersAndTellsThemOnceWhenItCloses) {
    auto server = std::make_unique<CServerSession>(ServicesFor(unused), "Room", 4, ANY_FREE_PORT);
    ASSERT_TRUE(server->Hosting());
    EXPECT_EQ(server->Engine(), nullptr);
    const std::string address = server->Host().LocalAddress();

    CHeadlessClientSession a(ServicesFor(ann), address, "ann");
    ASSERT_TRUE(a.Started());
    ASSERT_TRUE(Seated(ann));
    CHeadlessClientSession b(ServicesFor(bob), address, "bob");
    ASSERT_TRUE(Seated(bob));
    EXPECT_TRUE(a.Connected() && b.Connected());
    EXPECT_EQ(a.Engine()->OwnTable(), 0);
    EXPECT_EQ(b.Engine()->OwnTable(), 1);
    EXPECT_EQ(server->Server()->PlayerCount(), 2);

    server->Server()->StartRound();
    for (CRecordingSink* sink : {&ann, &bob})
        EXPECT_TRUE(sink->WaitFor(
            [](const SinkState& s) { return s.Count(GameEventType::GAME_START) > 0; }));

    server.reset();  // GM_STOP, the grace second, the transport closed
    for (CRecordingSink* sink : {&ann, &bob}) {
        ASSERT_TRUE(HeardTheEnd(*sink));
        EXPECT_EQ(sink->Copy().Count(GameEventType::CONNECTION_OVER), 1u) << "one notice";
    }
    EXPECT_FALSE(a.Engine()->Playing());
}

TEST_F(SessionTest, AHostPlaysInItsOwnGameAndLeavesBeforeItsServerCloses) {
    auto hosted =
        std::make_unique<CHostedSession>(ServicesFor(ann), "Mine", 2, "host", ANY_FREE_PORT);
    ASSERT_EQ(hosted->Status(), CHostedSession::State::Running);
    EXPECT_TRUE(hosted->LaunchStartsRounds() && hosted->WithOthers() && !hosted->Alone());
    ASSERT_TRUE(Seated(ann));
    EXPECT_EQ(hosted->Engine()->OwnTable(), 0);
    const uint16_t port = hosted->Host().Port();

    // Alone, Start game starts nothing and says why.
    hosted->StartRound();
    EXPECT_EQ(hosted->Server()->RoundsStarted(), 0);

    CHeadlessClientSession guest(ServicesFor(bob), hosted->Host().LocalAddress(), "guest");
    ASSERT_TRUE(Seated(bob));
    EXPECT_EQ(guest.Engine()->OwnTable(), 1);

    // Leaving from the menu: the host's own player says goodbye, and the leave wait lets the
    // server tell the others before it stops the game.
    // The window hands it to the closer, whose thread ends it.
    hosted->SetLeaveWait(ISession::LEAVE_WAIT_MS);
    CSessionCloser closer;
    closer.Close(std::move(hosted));
    closer.WaitIdle();
    EXPECT_TRUE(closer.Idle());
    ASSERT_TRUE(HeardTheEnd(bob));
    const SinkState seen = bob.Copy();
    const long left = IndexOf(seen, Code(GameEventType::PLAYER_LEFT));
    ASSERT_GE(left, 0);
    EXPECT_LT(left, IndexOf(seen, Code(GameEventType::CONNECTION_OVER)));
    // And the port is free again for the next game.
    CServerSession next(ServicesFor(unused), "Again", 2, port);
    EXPECT_TRUE(next.Hosting());
}

TEST_F(SessionTest, APortAlreadyTakenHostsNothing) {
    CServerSession first(ServicesFor(unused), "First", 2, ANY_FREE_PORT);
    ASSERT_TRUE(first.Hosting());
    CHostedSession second(ServicesFor(ann), "Second", 2, "host", first.Host().Port());
    EXPECT_EQ(second.Status(), CHostedSession::State::HostFailed);
    EXPECT_FALSE(second.LaunchStartsRounds() || second.WithOthers());
    EXPECT_EQ(second.Engine(), nullptr);
}

// What each kind of game decides, as the window asks it.
TEST_F(SessionTest, EachKindAnswersItsOwnRules) {
    struct Rules {
        bool alone, highScores, launch, withOthers, linkLostEnds, goodbye, menuPauses, windowPauses;
        bool operator==(const Rules& o) const {
            return std::tie(alone, highScores, launch, withOthers, linkLostEnds, goodbye, menuPauses,
                            windowPauses) == std::tie(o.alone, o.highScores, o.launch, o.withOthers,
                                                      o.linkLostEnds, o.goodbye, o.menuPauses, o.windowPauses);
        }
    };
    const auto rulesOf = [](const ISession& s) {
        return Rules{s.Alone(),           s.KeepsHighScores(), s.LaunchStartsRounds(),
                     s.WithOthers(),      s.EndsWhenLinkLost(), s.SaysGoodbye(),
                     s.PausesUnderMenu(), s.PausesWhenWindowLeft()};
    };
    CSoloSession solo(ServicesFor(unused));
    EXPECT_TRUE(rulesOf(solo) == (Rules{true, true, false, false, false, false, true, true}));

    CHostedSession hosted(ServicesFor(ann), "Mine", 2, "host", ANY_FREE_PORT);
    ASSERT_EQ(hosted.Status(), CHostedSession::State::Running);
    EXPECT_TRUE(rulesOf(hosted) == (Rules{false, false, true, true, false, true, false, false}));

    CComputerGameSession computer(ServicesFor(bob), "me", {});
    EXPECT_TRUE(rulesOf(computer) == (Rules{false, false, true, true, false, true, true, false}));

    // The join dialog's session is no game with others until the dialog has joined.
    CHostDiscovery discovery;
    CJoinedSession joining(ServicesFor(unused), discovery, "me", "");
    EXPECT_TRUE(rulesOf(joining) == (Rules{false, false, false, false, false, true, false, false}));
    EXPECT_FALSE(joining.Watching());
}

TEST_F(SessionTest, AWatcherWhoJoinedThroughTheDialogTakesATableAndPlaysTheNextRound) {
    auto server = std::make_unique<CServerSession>(ServicesFor(unused), "Room", 3, ANY_FREE_PORT);
    ASSERT_TRUE(server->Hosting());
    const std::string address = server->Host().LocalAddress();
    CHeadlessClientSession a(ServicesFor(ann), address, "ann");
    ASSERT_TRUE(Seated(ann));

    // As the program does it: the link's watch, the dialog's connect, then Connected().
    CRecordingSink cydSink;
    CHostDiscovery search;
    auto joined = std::make_unique<CJoinedSession>(ServicesFor(cydSink), search, "cyd", address, true);
    joined->Connector()->SetNameText("cyd");  // as the dialog's name field holds it
    joined->Connector()->WatchAt(address);
    for (int i = 0; i < 1000 && !joined->Connector()->Finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(joined->Connector()->DialogResult(), CSessionConnector::DIALOG_CONNECTED);
    ASSERT_TRUE(cydSink.WaitFor([](const SinkState& s) { return s.Count(GameEventType::TABLE_COUNT) > 0; }));
    // The joined session hands its seat to a watching session, which takes its place.
    std::unique_ptr<ISession> watching = joined->Connected();
    ASSERT_NE(watching, nullptr);
    joined.reset();
    EXPECT_TRUE(watching->Watching() && watching->WithOthers() && watching->EndsWhenLinkLost());
    EXPECT_FALSE(watching->LaunchStartsRounds());
    CGameEngine* cyd = watching->Engine();
    EXPECT_EQ(cyd->OwnTable(), -1);

    watching->TakeTable();
    ASSERT_TRUE(Seated(cydSink));
    EXPECT_EQ(cyd->OwnTable(), 1);
    EXPECT_FALSE(watching->Watching());
    server->Server()->StartRound();
    ASSERT_TRUE(cydSink.WaitFor([](const SinkState& s) { return s.Count(GameEventType::NEW_PIECE) > 0; }));
    EXPECT_TRUE(cyd->Playing());
    EXPECT_FALSE(server->Server()->IsOut(1));
}

}  // namespace
