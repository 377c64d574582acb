// SPDX-License-Identifier: GPL-3.0-or-later
// The join dialog's model: the list of sessions found, its expiry and selection, the
// search button, joining, and every message the player can be shown. Host answers are
// fed by hand on the manual clock; the joins and one full search run over loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CManualClock.h"
#include "CSessionConnector.h"
#include "CTimerService.h"
#include "CTransportServer.h"
#include "Ipv6Addresses.h"

namespace {

using namespace std::chrono_literals;
using Text = std::vector<std::string>;
namespace T = JoinDialogText;

// Drives the connector through its public calls and checks what a player would see: the lines,
// button, messages and result. The fixture gives it a manual clock and a fake search, so a typical
// test opens it, turns the search on, passes in host answers, advances the clock and only then
// reads the list, because answers are drawn by a timer. Joins use a real transport client, so they
// need real time for the network and manual time for the connector to notice the outcome. The last
// test replaces the fakes with real timers and discovery.
class FakeSearch : public ISessionSearch {
public:
    // Drops the callback, so no answer ever arrives through the search; tests call OnHostAnswer
    // themselves, which keeps the moment of each answer exact on the manual clock.
    SearchStart Start(const std::string& address, AnswerCallback) override {
        started.push_back(address);
        return result;
    }
    void Stop() override { ++stops; }
    uint32_t RetryIntervalMs() const override { return 1000; }  // expiry 3000 ms

    // Set by a test before it toggles the search, to make the next Start report a failure.
    SearchStart result = SearchStart::Started;
    Text started;
    int stops = 0;
};

struct NullClient : ISessionHandler {
    void OnSessionMessage(const uint8_t*, size_t) override {}
};

// Records the names that reach the server. The test thread waits while the server reports arrivals
// from elsewhere, so the list is touched only under the mutex.
class ArrivalLog : public IServerHandler {
public:
    void OnPlayerArrived(int32_t, const std::string& name) override {
        std::scoped_lock l(mutex);
        names.push_back(name);
        cv.notify_all();
    }
    void OnPlayerLeft(int32_t) override {}
    void OnReceive(int32_t, const uint8_t*, size_t) override {}
    // The predicate searches the whole list, so a player who arrived before the call counts at
    // once. Returns false if the name is still absent after 5 seconds.
    bool WaitFor(const std::string& name) {
        std::unique_lock l(mutex);
        return cv.wait_for(l, 5s, [&] { return std::find(names.begin(), names.end(), name) != names.end(); });
    }
    std::mutex mutex;
    std::condition_variable cv;
    Text names;
};

// Two answers with the same instance number stand for the same session, whatever their names. Only
// the first instance byte is set here, so a test that needs more than 256 distinct sessions must
// fill further bytes itself.
HostAnswer Answer(const std::string& name, uint8_t instance, int players, uint32_t ping,
                  const std::string& address = "10.0.0.5:24680") {
    HostAnswer a;
    a.session.name = name;
    a.session.instance[0] = instance;
    a.session.players = players;
    a.pingMs = ping;
    a.address = address;
    return a;
}

// Exactly one message box, with this text, caption and icon.
void ExpectShown(const std::vector<CSessionConnector::Message>& shown, const std::string& text,
                 const std::string& caption, bool errorIcon) {
    // Must be an ASSERT: it leaves the function when the list is empty, before shown[0] is read.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, text);
    EXPECT_EQ(shown[0].caption, caption);
    EXPECT_EQ(shown[0].errorIcon, errorIcon);
}

// Short timeouts let a join to a dead port fail well within the 5 seconds or so that
// AdvanceUntilConnectEnds allows.
TransportLimits QuickLimits() {
    TransportLimits l;
    l.peerTimeoutMinMs = 200;
    l.peerTimeoutMaxMs = 400;
    l.helloTimeoutMs = 400;
    return l;
}

class ConnectorTest : public ::testing::Test {
protected:
    ConnectorTest() { connector.SetPlayerName("Zoe"); }

    // Expects the search to be off, since ToggleSearch would otherwise stop it. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void Searching() {
        connector.Open();
        connector.ToggleSearch();
        ASSERT_TRUE(connector.Searching());
    }
    Text Lines() { return connector.List().lines; }
    // Runs the manual clock (the connect completes on the transport's thread meanwhile)
    // until the dialog ends or has something to say.
    std::vector<CSessionConnector::Message> AdvanceUntilConnectEnds() {
        std::vector<CSessionConnector::Message> shown;
        // Gives up after 250 rounds of at least 20 ms, about 5 seconds of real time. An empty
        // result therefore means either that the dialog finished or that time ran out, so callers
        // check Finished() as well.
        for (int i = 0; i < 250 && shown.empty() && !connector.Finished(); ++i) {
            // Real time passes first, so the transport can make progress before the connector's
            // timer looks at it.
            std::this_thread::sleep_for(20ms);
            clock.Advance(CSessionConnector::CONNECT_TIMER_MS);
            shown = connector.TakeMessages();
        }
        return shown;
    }
    // Leaves exactly one session listed, at the given address, with joining enabled: the state a
    // test needs before it calls Join.
    void ListOne(const std::string& address) {
        Searching();
        connector.OnHostAnswer(Answer("Game", 1, 1, 5, address));
        clock.Advance(CSessionConnector::LIST_TIMER_MS);
        ASSERT_TRUE(connector.List().joinEnabled);
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
    // whatever the connector is given exists before it and outlives it.
    CManualClock clock;
    FakeSearch search;
    NullClient clientHandler;
    CTransportClient client{clientHandler, QuickLimits()};
    CSessionConnector connector{"Mivara", clock, search, client};
};

TEST_F(ConnectorTest, OpeningShowsTheTitleTheNameAndTheIdleLine) {
    connector.SetJoinAddress("");
    connector.Open();
    EXPECT_EQ(connector.Title(), "Mivara - Multiplayer Games");
    EXPECT_EQ(connector.NameText(), "Zoe");
    EXPECT_EQ(Lines(), Text{T::IDLE});
    EXPECT_FALSE(connector.List().joinEnabled);
    EXPECT_EQ(connector.SearchButtonText(), "Start Search");
    EXPECT_TRUE(search.started.empty());
}

TEST_F(ConnectorTest, AJoinAddressIsSearchedAtOnce) {
    connector.SetJoinAddress("10.0.0.5:2400");
    connector.Open();
    EXPECT_EQ(connector.AddressText(), "10.0.0.5:2400");
    EXPECT_EQ(search.started, Text{"10.0.0.5:2400"});
    EXPECT_TRUE(connector.Searching());
    EXPECT_EQ(connector.SearchButtonText(), "Searching...");
    EXPECT_EQ(Lines(), Text{T::LOOKING});
}

TEST_F(ConnectorTest, SessionsAreListedSortedAndTheSelectionFollowsItsSession) {
    Searching();
    connector.OnHostAnswer(Answer("Zed's table", 1, 2, 35));
    connector.OnHostAnswer(Answer("alpha", 2, 1, 12));
    EXPECT_EQ(Lines(), Text{T::LOOKING});  // drawn by the timer, not by the answer
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    // The order ignores case: by plain character codes "Zed's table" would come before "alpha".
    // Each line reads name, players, ping.
    EXPECT_EQ(Lines(), (Text{"alpha (1) (12ms)", "Zed's table (2) (35ms)"}));
    EXPECT_TRUE(connector.List().joinEnabled);

    connector.Select(1);
    connector.OnHostAnswer(Answer("Beta", 3, 0, 7));
    connector.OnHostAnswer(Answer("Zed's table", 1, 3, 40));  // same session, new text
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_EQ(Lines(), (Text{"alpha (1) (12ms)", "Beta (0) (7ms)", "Zed's table (3) (40ms)"}));
    // Row 1 was selected, but "Beta" sorts in between and moves the session to row 2. The
    // selection is tied to the session, not to the row or its text, which changed too.
    EXPECT_EQ(connector.List().selected, 2);
}

TEST_F(ConnectorTest, AnAnswerFromAnotherAddressIsListedApartWithItsAddress) {
    Searching();
    connector.OnHostAnswer(Answer("Friday", 1, 2, 5, "10.0.0.5:24680"));
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    connector.Select(0);
    // Someone else on the network answers the search as the same session.
    connector.OnHostAnswer(Answer("Friday", 1, 2, 3, "10.0.0.66:24680"));
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    const CSessionConnector::ListView view = connector.List();
    // Both lines share a name and the 3 ms one sorts first, so the session selected at row 0 is
    // pushed down to row 1.
    EXPECT_EQ(view.lines, (Text{"Friday (2) (3ms)", "Friday (2) (5ms)"}));
    EXPECT_EQ(view.addresses, (Text{"10.0.0.66:24680", "10.0.0.5:24680"}));
    EXPECT_EQ(view.selected, 1) << "the selection stays with the session where it was first heard";
}

// Forged answers: a listed game keeps its name whoever answers in its place, a game shows
// from two addresses at most, one address fills at most its share of the list, and the
// list as a whole is bounded.
TEST_F(ConnectorTest, ForgedAnswersCannotRenameAGameNorFloodTheList) {
    Searching();
    connector.OnHostAnswer(Answer("Friday", 1, 2, 5, "10.0.0.5:24680"));
    // Same instance and address as the listed game but another name: the name must not change,
    // while the next answer's player count and ping are taken over.
    connector.OnHostAnswer(Answer("CLOSED - play at evil", 1, 2, 5, "10.0.0.5:24680"));
    connector.OnHostAnswer(Answer("Friday", 1, 3, 4, "10.0.0.5:24680"));  // a new count is fine
    for (int i = 0; i < 10; ++i)
        connector.OnHostAnswer(Answer("Friday copy", 1, 2, 5, "10.0.1." + std::to_string(i) + ":24680"));
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_EQ(Lines(), (Text{"Friday (3) (4ms)", "Friday copy (2) (5ms)"}));

    // Every answer has its own port, 1000 to 1999, yet they share one allowance: a source is
    // counted by its IP address without the port. The 2 in the expected size are the Friday lines
    // above.
    for (int i = 0; i < 1000; ++i)
        connector.OnHostAnswer(Answer("spam", static_cast<uint8_t>(2 + i % 250), 1, 1,
                                      "10.0.2.1:" + std::to_string(1000 + i)));
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_EQ(Lines().size(), 2 + CSessionConnector::MAX_LINES_PER_SOURCE);
    for (int i = 0; i < 1000; ++i) {
        HostAnswer a = Answer("forged", 0, 1, 1, "10.3." + std::to_string(i / 200) + "." + std::to_string(i % 200) + ":1");
        a.session.instance[1] = static_cast<uint8_t>(i);
        a.session.instance[2] = static_cast<uint8_t>(i >> 8);
        connector.OnHostAnswer(a);
    }
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_EQ(Lines().size(), CSessionConnector::MAX_LINES);
}

TEST_F(ConnectorTest, AHostThatStopsAnsweringExpires) {
    Searching();
    connector.OnHostAnswer(Answer("Old", 1, 1, 5));
    clock.Advance(2000);
    connector.OnHostAnswer(Answer("New", 2, 1, 5));
    clock.Advance(1000);  // Old last answered exactly 3000 ms ago: not older than the expiry
    EXPECT_EQ(Lines().size(), 2u);
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_EQ(Lines(), Text{"New (1) (5ms)"});
    clock.Advance(3000);  // and nothing heard for longer than two retries
    EXPECT_EQ(Lines(), Text{T::SILENT_NETWORK});
    EXPECT_FALSE(connector.List().joinEnabled);

    connector.OnHostAnswer(Answer("Old", 1, 2, 9));  // back again
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_EQ(Lines(), Text{"Old (2) (9ms)"});
}

// A search that hears nothing says so after two retries, on the network or at an address;
// an answer puts the game in the list, and once it expires the silence is told again.
TEST_F(ConnectorTest, ASearchThatHearsNothingSaysSo) {
    for (const std::string address : {"", "203.0.113.9:24680"}) {
        connector.Open();
        connector.SetAddressText(address);
        connector.ToggleSearch();
        const Text silent = address.empty() ? Text{T::SILENT_NETWORK}
                                            : Text{"No game answers at " + address + ".",
                                                   "From inside the host's own network, use its LAN address."};
        // Two retries of 1000 ms make 2000 ms: at 1750 the search still looks, and the next 250
        // reach the limit.
        clock.Advance(1750);
        EXPECT_EQ(Lines(), Text{T::LOOKING});
        clock.Advance(250);
        EXPECT_EQ(Lines(), silent);
        connector.OnHostAnswer(Answer("Late", 1, 1, 5));
        clock.Advance(CSessionConnector::LIST_TIMER_MS);
        EXPECT_EQ(Lines(), Text{"Late (1) (5ms)"});
        // The answer came one list tick earlier, so it is now older than the 3000 ms expiry.
        clock.Advance(3000);
        EXPECT_EQ(Lines(), silent);
        // Turns the search off, so that the toggle in the next round starts one instead of
        // stopping it.
        connector.ToggleSearch();
    }
}

TEST_F(ConnectorTest, StoppingTheSearchForgetsWhatItFound) {
    Searching();
    connector.OnHostAnswer(Answer("Game", 1, 1, 5));
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    connector.ToggleSearch();
    EXPECT_FALSE(connector.Searching());
    EXPECT_EQ(connector.SearchButtonText(), "Start Search");
    EXPECT_EQ(search.stops, 1);
    EXPECT_EQ(Lines(), Text{T::IDLE});
    // Arrives while no search is running and must be dropped; otherwise it would show up in the
    // search started next.
    connector.OnHostAnswer(Answer("Late", 2, 1, 5));
    connector.ToggleSearch();
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_EQ(Lines(), Text{T::LOOKING});
}

TEST_F(ConnectorTest, ASearchThatCannotStartSaysWhyAndStops) {
    struct Case {
        SearchStart result;
        CSessionConnector::Message message;
    };
    // Only a search that failed to start carries the error icon; an address the player can correct
    // gets a plain message.
    for (const Case& c : {Case{SearchStart::BadAddress, {T::BAD_ADDRESS, "Mivara", false}},
                          Case{SearchStart::Ipv6, {Ipv6Addresses::NOT_YET, "Mivara", false}},
                          Case{SearchStart::Failed, {T::SEARCH_FAILED, "Mivara", true}}}) {
        search.result = c.result;
        connector.Open();
        connector.SetAddressText("whatever");
        connector.ToggleSearch();
        ExpectShown(connector.TakeMessages(), c.message.text, c.message.caption, c.message.errorIcon);
        EXPECT_FALSE(connector.Searching());
        EXPECT_EQ(connector.SearchButtonText(), "Start Search");
        EXPECT_EQ(Lines(), Text{T::IDLE});
    }
}

TEST_F(ConnectorTest, JoinWithoutAGameSaysSoAndCancelLeaves) {
    Searching();
    // The list does hold a line here, but it is a status text and not a session, so there is
    // nothing to join.
    connector.Join();  // on the "Looking for games..." line
    ExpectShown(connector.TakeMessages(), "There are no games to join.", "DirectPlay Sample", false);
    EXPECT_FALSE(connector.Finished());

    connector.Cancel();
    EXPECT_TRUE(connector.Finished());
    EXPECT_EQ(connector.DialogResult(), CSessionConnector::DIALOG_LEFT);
}

TEST_F(ConnectorTest, JoiningConnectsWithTheTypedNameAndEndsTheDialog) {
    ArrivalLog arrivals;
    CTransportServer server(arrivals);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Game"), 0);
    ListOne(server.LocalAddress());
    connector.SetNameText("Zoe the Brave");
    connector.Join();
    EXPECT_FALSE(connector.List().joinEnabled);
    // Arrival at the server is seen in real time, but the dialog ends only once the manual clock
    // runs, hence the separate wait below.
    EXPECT_TRUE(arrivals.WaitFor("Zoe the Brave"));
    EXPECT_TRUE(AdvanceUntilConnectEnds().empty());
    EXPECT_TRUE(connector.Finished());
    EXPECT_EQ(connector.DialogResult(), CSessionConnector::DIALOG_CONNECTED);
    EXPECT_EQ(connector.PlayerName(), "Zoe the Brave");
    EXPECT_TRUE(client.Connected());
}

TEST_F(ConnectorTest, AFailedJoinSaysSoAndTheDialogStays) {
    uint16_t deadPort = 0;
    {
        ArrivalLog nobody;
        CTransportServer gone(nobody);
        ASSERT_EQ(gone.Host(ANY_FREE_PORT, "Gone"), 0);
        // The port is noted before the block ends and the server is destroyed, which leaves an
        // address that was valid but where nobody listens any more.
        deadPort = gone.Port();
    }
    const std::string dead = "127.0.0.1:" + std::to_string(deadPort);
    ListOne(dead);
    connector.Join();
    EXPECT_EQ(connector.List().status, "Joining " + dead + "...");
    // While joining, the status replaces the sessions in the list as well.
    EXPECT_EQ(connector.List().lines, Text{"Joining " + dead + "..."});
    ExpectShown(AdvanceUntilConnectEnds(),
                "No game answers at " + dead + ": it may have closed, or the address is wrong.",
                "Mivara", true);
    EXPECT_FALSE(connector.Finished());
    EXPECT_EQ(connector.List().status, "");
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    EXPECT_TRUE(connector.List().joinEnabled);  // the player may try again
}

TEST_F(ConnectorTest, AJoinRefusedAtOnceSaysSo) {
    ListOne("");  // no address the transport can use
    connector.Join();
    // The message is there without advancing the clock, unlike a join that fails later, after the
    // connect was under way.
    ExpectShown(connector.TakeMessages(), "Unable to join game.", "DirectPlay Sample", true);
    EXPECT_FALSE(connector.Finished());
}

// A game of the online list at an IPv6 address is listed; joining it says why it cannot be.
TEST_F(ConnectorTest, JoiningAnIpv6AddressSaysTheGameDoesNotSpeakItYet) {
    connector.Open();
    for (const char* v6 : {"[2001:db8:1::30]:24700", "2001:db8:1::30"}) {
        // Joins an address directly, with no search running and nothing listed. Both notations are
        // tried, in brackets with a port and bare.
        connector.JoinAt(v6);
        ExpectShown(connector.TakeMessages(), Ipv6Addresses::NOT_YET, "Mivara", false);
        EXPECT_FALSE(connector.Finished());
        // An empty status shows that no join was begun.
        EXPECT_EQ(connector.List().status, "");
    }
}

TEST_F(ConnectorTest, TheHostsOwnClientConnectsByName) {
    ArrivalLog arrivals;
    CTransportServer server(arrivals);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Game"), 0);
    // Connects without opening the dialog, so the name is the one set in the fixture's
    // constructor.
    EXPECT_EQ(connector.ConnectToHost(server.LocalAddress()), 0);
    EXPECT_TRUE(arrivals.WaitFor("Zoe"));
    // 99999 is above 65535, the highest port, so the call fails.
    EXPECT_EQ(connector.ConnectToHost("127.0.0.1:99999"), -1);
}

// The whole chain on real threads: a hosted game is found at its address, and once the
// host closes, its line goes and the list says nothing answers there.
TEST(ConnectorSearchTest, AHostFoundAtItsAddressDisappearsWhenItCloses) {
    ArrivalLog arrivals;
    // Held by pointer so that the test can close the host midway while the search goes on.
    auto server = std::make_unique<CTransportServer>(arrivals);
    ASSERT_EQ(server->Host(ANY_FREE_PORT, "Evening"), 0);
    CTimerService timers;
    CHostDiscovery search(100);  // expiry 300 ms
    NullClient h;
    CTransportClient client(h);
    CSessionConnector connector("Mivara", timers, search, client);
    connector.SetJoinAddress(server->LocalAddress());
    connector.Open();

    auto waitForLines = [&](auto pred) {
        for (int i = 0; i < 250; ++i) {
            // Polls for about 5 seconds at most, since real timers and threads give no exact
            // moment to check.
            if (pred(connector.List().lines)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };
    // Compares only the beginning of the line because the ping varies. The 0 is the player count:
    // nobody has joined.
    EXPECT_TRUE(waitForLines([](const Text& l) { return l.size() == 1 && l[0].rfind("Evening (0) (", 0) == 0; }));
    server.reset();
    // Two lines, because the message for a silent address adds a hint about the LAN address.
    EXPECT_TRUE(waitForLines([](const Text& l) { return l.size() == 2 && l[0].rfind("No game answers at ", 0) == 0; }));
    connector.Close();
}

}  // namespace
