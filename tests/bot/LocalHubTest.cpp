// SPDX-License-Identifier: GPL-3.0-or-later
// Several engines and a server in one process: nothing is delivered inside a send, the
// order holds, a player who left hears nothing more, and one the server cuts off hears so.
#include <gtest/gtest.h>

#include <vector>

#include "CLocalHub.h"

namespace {

// The tests drive a CLocalHub by hand and compare what each side heard with what was sent.
// RecordingServer and RecordingEngine stand at its two ends and only note what reaches them.
// Sends, joins and departures wait in the hub until Pump() is called, so a test queues its steps
// first, pumps, and then checks the lists. Ids are read back from Join() and built into the
// expected text.
struct RecordingServer : IServerHandler {
    std::vector<std::string> heard;
    void OnPlayerArrived(int32_t id, const std::string& name) override {
        heard.push_back("arrived " + std::to_string(id) + " " + name);
    }
    void OnPlayerLeft(int32_t id) override { heard.push_back("left " + std::to_string(id)); }
    void OnReceive(int32_t id, const uint8_t* data, size_t size) override {
        GameMessage m;
        if (ParseGame(data, size, m))
            heard.push_back("game " + std::to_string(id) + " " + std::to_string(Code(m.kind)));
    }
};

// Keeps only the kinds of the game messages, in order of arrival; bytes that do not parse as a
// game message leave no trace, so a missing kind can also mean a malformed message.
struct RecordingEngine : ISessionHandler {
    std::vector<GameMessageKind> kinds;
    bool lost = false;
    void OnSessionMessage(const uint8_t* data, size_t size) override {
        GameMessage m;
        if (ParseGame(data, size, m)) kinds.push_back(m.kind);
    }
    void OnConnectionLost() override { lost = true; }
};

// The tests look at the kind alone, so sender and all values stay zero.
GameBytes Game(GameMessageKind kind) {
    return BuildGame(GameMessage{0, kind, 0, 0, 0, 0, 0});
}

TEST(LocalHubTest, DeliversInOrderAtThePumpOnly) {
    RecordingServer server;
    CLocalHub hub(server);
    int wakes = 0;
    // Counts how often the hub asks its owner to pump; the callback itself does not pump, so
    // delivery stays in the test's hands.
    hub.SetWake([&] { ++wakes; });
    RecordingEngine a, b;
    int32_t idA = 0, idB = 0;
    ISessionLink* linkA = hub.Join(a, "Ada", &idA);
    hub.Join(b, "Alan", &idB);
    EXPECT_NE(idA, idB);
    EXPECT_GT(idA, SOLO_PLAYER_ID);
    GameBytes request = Game(GameMessageKind::REQUEST_PIECE);
    linkA->SendToServer(request.data(), request.size(), SendPriority::High);
    GameBytes start = Game(GameMessageKind::START), stop = Game(GameMessageKind::STOP);
    hub.SendToAll(start.data(), start.size(), SendPriority::High);
    hub.SendTo(idB, stop.data(), stop.size(), SendPriority::High);
    // Two joins, one request and two sends are waiting by now, and neither side may have heard of
    // them.
    EXPECT_TRUE(server.heard.empty());
    EXPECT_TRUE(a.kinds.empty());
    EXPECT_EQ(wakes, 1);  // one pump asked for, however much waits

    hub.Pump();
    // Arrivals share the queue with messages, so the server knows a player before that player's
    // first request. The 4 is the number of REQUEST_PIECE.
    EXPECT_EQ(server.heard, (std::vector<std::string>{"arrived " + std::to_string(idA) + " Ada",
                                                       "arrived " + std::to_string(idB) + " Alan",
                                                       "game " + std::to_string(idA) + " 4"}));
    // SendToAll reached both engines, SendTo only the second, after the START queued before it.
    EXPECT_EQ(a.kinds, std::vector<GameMessageKind>{GameMessageKind::START});
    EXPECT_EQ(b.kinds,
              (std::vector<GameMessageKind>{GameMessageKind::START, GameMessageKind::STOP}));

    hub.SendToAll(start.data(), start.size(), SendPriority::High);
    // The pump emptied the queue, so the next send has to ask again; without that second wake it
    // would wait for ever.
    EXPECT_EQ(wakes, 2);
}

TEST(LocalHubTest, APlayerWhoLeftHearsNothingMore) {
    RecordingServer server;
    CLocalHub hub(server);
    RecordingEngine a;
    int32_t id = 0;
    ISessionLink* link = hub.Join(a, "Ada", &id);
    GameBytes start = Game(GameMessageKind::START), out = Game(GameMessageKind::OUT);
    // Queued before the player leaves but not yet delivered: leaving drops it, which the empty
    // list below shows.
    hub.SendTo(id, start.data(), start.size(), SendPriority::High);
    link->SendToServer(out.data(), out.size(), SendPriority::High);
    hub.Leave(id);
    link->SendToServer(out.data(), out.size(), SendPriority::High);  // after leaving: nothing
    hub.Pump();
    EXPECT_TRUE(a.kinds.empty());
    // What it said before leaving still arrives, before its departure.
    ASSERT_EQ(server.heard.size(), 3u);
    // Entry 0 is the arrival. The 11 is the number of OUT, sent once before leaving and once
    // after; only the first gets through.
    EXPECT_EQ(server.heard[1], "game " + std::to_string(id) + " 11");
    EXPECT_EQ(server.heard[2], "left " + std::to_string(id));
}

TEST(LocalHubTest, APlayerTheServerCutsOffHearsWhatCameFirstThenTheLossAndLeaves) {
    RecordingServer server;
    CLocalHub hub(server, 0x40000001);
    RecordingEngine a;
    int32_t id = 0;
    ISessionLink* link = hub.Join(a, "Ada", &id);
    EXPECT_EQ(id, 0x40000001);  // the owner's first id
    GameBytes start = Game(GameMessageKind::START), out = Game(GameMessageKind::OUT);
    hub.SendTo(id, start.data(), start.size(), SendPriority::High);
    // The cut takes its place in the order of sends: the START before it is delivered, the one
    // after it is not, so exactly one is recorded.
    hub.Disconnect(id);
    hub.SendTo(id, start.data(), start.size(), SendPriority::High);
    hub.Pump();
    EXPECT_EQ(a.kinds, std::vector<GameMessageKind>{GameMessageKind::START});
    EXPECT_TRUE(a.lost);
    // The link object is still there after the loss, but what is sent on it no longer reaches the
    // server.
    link->SendToServer(out.data(), out.size(), SendPriority::High);
    hub.Pump();
    EXPECT_EQ(server.heard, (std::vector<std::string>{"arrived " + std::to_string(id) + " Ada",
                                                       "left " + std::to_string(id)}));
}

}  // namespace
