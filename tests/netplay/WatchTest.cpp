// SPDX-License-Identifier: GPL-3.0-or-later
// Watchers: real engines on real ENet clients watching a game on the real game server.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GameEvents.h"
#include "NetplayFixture.h"
#include "SpellCatalogue.h"

namespace {

using Ev = GameEventType;

// Arguments left out are 0, so an expected event spells out just the leading ones that matter:
// Event(Ev::TABLE_COUNT, 3) has a1 = 3 and a2 = a3 = 0.
GameEventRecord Event(GameEventType type, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0) {
    return MakeGameEvent(Code(type), a1, a2, a3);
}

// Joins and waits until a table is given, so players seated one after the other take their tables
// in that order. The checks are EXPECT and not ASSERT because ASSERT can't be used in a function
// that returns a value; after a failure the caller still gets the player, seated or not.
std::unique_ptr<CNetPlayer> Seated(const CHostedGame& game, const std::string& name) {
    auto p = std::make_unique<CNetPlayer>(name);
    EXPECT_TRUE(p->Join(game.address)) << name;
    EXPECT_GE(p->WaitForTable(), 0) << name;
    return p;
}

// Goes through the client directly, past the engine, so a test can put a message on the wire
// whatever the engine would make of it.
void SendRaw(CNetPlayer& p, const GameMessage& m) {
    const GameBytes bytes = BuildGame(m);
    p.client.SendToServer(bytes.data(), bytes.size(), SendPriority::High);
}

// Waits for the line to be there exactly once; a line shown twice doesn't satisfy it.
bool Shows(const CNetPlayer& p, const std::string& line) {
    return p.sink.WaitFor([&](const SinkState& s) { return s.CountText(TextEventKind::CHAT, line) == 1; });
}

// `observer` has heard that `watcher` watches.
bool Watching(const CNetPlayer& observer, const CNetPlayer& watcher) {
    // The observer may be the watcher itself: Watching(cyd, cyd) waits until Cyd has been told of
    // its own role.
    return observer.sink.WaitFor([&](const SinkState& s) {
        return s.Count(Event(Ev::PLAYER_ROLE, watcher.Id(), Code(PlayerRole::Watcher))) == 1;
    });
}

constexpr int32_t LSD = Code(SpellKind::LSD);

// Three tables for two players: the third stays free, so a watcher wrongly given a seat would show
// up in SeatAt(2).
TEST(Watch, AWatcherArrivingMidRoundSeesTablesCastsAndChatAndCannotPlay) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    auto ann = Seated(game, "Ann");
    auto bob = Seated(game, "Bob");
    game.server.StartRound();
    // Bob's first piece proves the round is running before Cyd connects; without this wait Cyd
    // might arrive ahead of the round.
    ASSERT_TRUE(bob->sink.WaitFor([](const SinkState& s) { return s.Count(Ev::NEW_PIECE) > 0; }));

    CNetPlayer cyd("Cyd");
    ASSERT_EQ(cyd.Watch(game.address), ConnectResult::Connected);
    ASSERT_TRUE(Watching(cyd, cyd));
    EXPECT_TRUE(cyd.engine.Watching());
    EXPECT_TRUE(cyd.Saw(Event(Ev::SEAT_TAKEN, 0, ann->Id())));
    EXPECT_TRUE(cyd.Saw(Event(Ev::SEAT_TAKEN, 1, bob->Id())));
    EXPECT_TRUE(cyd.Saw(Event(Ev::TABLE_COUNT, 3)));
    // The players hear of the watcher as one; the server counts it apart.
    EXPECT_TRUE(Watching(*ann, cyd));
    EXPECT_EQ(game.server.PlayerCount(), 2);
    EXPECT_EQ(game.server.WatcherCount(), 1);
    EXPECT_EQ(game.server.SeatAt(2), 0);
    // Both running tables come every 1.5 s, as to a player.
    ASSERT_TRUE(cyd.sink.WaitFor([](const SinkState& s) { return s.Shown(0) > 0 && s.Shown(1) > 0; }));

    // A cast between the players, and chat both ways.
    SendRaw(*ann, GameMessage{0, GameMessageKind::CAST, LSD, 2, 0, 0, 0});
    // Ann's message left with 0 in its first field, yet the one awaited here carries her id as the
    // sender. Matching spell and target as well keeps another cast from passing for hers.
    ASSERT_TRUE(cyd.tap.WaitFor([&](const TapState& s) {
        for (const GameMessage& m : s.Games(GameMessageKind::CAST))
            if (m.sender == ann->Id() && m.a == LSD && m.b == 2)
                return true;
        return false;
    }));
    ann->engine.SendChat(PlayerAction::CHAT, "hello");
    EXPECT_TRUE(Shows(cyd, "Ann> hello"));

    // What a player would send does nothing from a watcher: casts, a snapshot of a table,
    // going out, a first piece, choosing a table.
    SendRaw(cyd, GameMessage{0, GameMessageKind::CAST, LSD, 1, 0, 0, 0});
    SendRaw(cyd, GameMessage{0, GameMessageKind::CAST, LSD, TARGET_AUTO, 0, 0, 0});
    SendRaw(cyd, GameMessage{0, GameMessageKind::OUT, 0, 0, 0, 0, 0});
    SendRaw(cyd, GameMessage{0, GameMessageKind::REQUEST_PIECE, 0, 0, 0, 0, 0});
    SendRaw(cyd, GameMessage{0, GameMessageKind::TAKE_TABLE, 0, 0, 0, 0, 0});
    SnapshotMessage fake;
    fake.table = 0;
    const SnapshotBytes snapshot = BuildSnapshot(fake);
    cyd.client.SendToServer(snapshot.data(), snapshot.size(), SendPriority::Low);
    // This chat goes out after the messages that must do nothing. Waiting until both players show
    // it gives them time to arrive; if the taps were read at once, finding nothing there would
    // prove little.
    cyd.engine.SendChat(PlayerAction::CHAT, "hi all");
    EXPECT_TRUE(Shows(*ann, "Cyd> hi all"));
    EXPECT_TRUE(Shows(*bob, "Cyd> hi all"));
    // Looks for Cyd's id as the sender, since the players' own casts may rightly be among these
    // kinds.
    for (const CNetPlayer* p : {ann.get(), bob.get()}) {
        const TapState seen = p->tap.Copy();
        for (GameMessageKind kind :
             {GameMessageKind::CAST, GameMessageKind::APPLY_SPELL, GameMessageKind::SPELL_CAST,
              GameMessageKind::OUT, GameMessageKind::TABLE_TAKEN})
            for (const GameMessage& m : seen.Games(kind))
                EXPECT_NE(m.sender, cyd.Id()) << p->name << " " << Code(kind);
    }
    // Neither the OUT nor the TAKE_TABLE cost Ann her seat, and Cyd gained none: -1 is a player
    // without a table.
    EXPECT_EQ(game.server.SeatAt(0), ann->Id());
    EXPECT_EQ(cyd.Table(), -1);
}

TEST(Watch, EveryPlayerAndWatcherHearsWhoWonTheRound) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    auto ann = Seated(game, "Ann");
    auto bob = Seated(game, "Bob");
    CNetPlayer cyd("Cyd");
    ASSERT_EQ(cyd.Watch(game.address), ConnectResult::Connected);
    ASSERT_TRUE(Watching(cyd, cyd));
    game.server.StartRound();
    ASSERT_TRUE(bob->sink.WaitFor([](const SinkState& s) { return s.Count(Ev::NEW_PIECE) > 0; }));
    // Both tell the watcher their tables live; the server passes that to the watcher alone.
    auto tableEvents = [](const CNetPlayer& p) {
        // Counts the raw messages in the tap rather than events on the screen, as a player's own
        // engine raises table events that never crossed the network.
        const std::vector<MessageType> types = p.tap.Copy().Types();
        return std::count(types.begin(), types.end(), MessageType::TABLE_EVENT);
    };
    ASSERT_TRUE(cyd.sink.WaitFor([&](const SinkState& s) {
        return s.Count(Ev::NEXT_PIECE) > 0 && tableEvents(cyd) > 0;
    }));
    // Checked after Cyd has received such a message, so a count of 0 can't just mean that nobody
    // had sent one yet.
    EXPECT_EQ(tableEvents(*ann) + tableEvents(*bob), 0);
    // With two in the round, Bob going out leaves Ann as the last and ends it.
    SendRaw(*bob, GameMessage{0, GameMessageKind::OUT, 0, 0, 0, 0, 0});
    // Ann's table won; the watcher has no place in the round.
    const int32_t table = ann->Table();
    // The arguments are the winner's id, the winner's table and the receiver's own place: 1 for
    // Ann, 2 for Bob, 0 for Cyd, who didn't play.
    EXPECT_TRUE(ann->Saw(MakeGameEvent(Code(Ev::ROUND_RESULT), ann->Id(), table, 1)));
    EXPECT_TRUE(bob->Saw(MakeGameEvent(Code(Ev::ROUND_RESULT), ann->Id(), table, 2)));
    EXPECT_TRUE(cyd.Saw(MakeGameEvent(Code(Ev::ROUND_RESULT), ann->Id(), table, 0)));
    for (const CNetPlayer* p : {static_cast<const CNetPlayer*>(ann.get()), static_cast<const CNetPlayer*>(bob.get()), static_cast<const CNetPlayer*>(&cyd)})
        for (const GameEventRecord& e : p->sink.Copy().events)
            if (e.type == Code(Ev::ROUND_RESULT)) {
                EXPECT_EQ(e.Count(), 2) << p->name << ": two played the round";
                EXPECT_EQ(e.WeWon(), p == ann.get() ? 1 : 0)
                    << p->name << ": the winner is told it is ours";
            }

    // Bob leaves: nothing of his table stays drawn, for the watcher nor for Ann.
    const int32_t bobs = bob->Table();
    // His table number is read before the session closes, while he still holds the table.
    bob->engine.CloseSession();
    for (const CNetPlayer* p : {static_cast<const CNetPlayer*>(ann.get()), static_cast<const CNetPlayer*>(&cyd)})
        EXPECT_TRUE(p->sink.WaitFor([&](const SinkState& s) {
            // The latest picture must be Bob's table with every cell 0xFF, the value of an empty
            // cell. The test for an empty list comes first because back() needs an element.
            return !s.shown.empty() && s.shown.back().table == bobs &&
                   std::all_of(s.shown.back().cells.begin(), s.shown.back().cells.end(),
                               [](uint8_t c) { return c == 0xFF; });
        })) << p->name;
}

TEST(Watch, WatchersOverTheCapAreTurnedAwayAndTheOthersStay) {
    CHostedGame game(2);
    ASSERT_TRUE(game.Hosting());
    ServerLimits limits;
    limits.maxWatchers = 1;
    // Set before anyone connects, so the cap of 1 already holds for the first watcher: Cyd fills
    // it and Dee is refused.
    game.server.SetLimits(limits);
    CNetPlayer cyd("Cyd"), dee("Dee");
    ASSERT_EQ(cyd.Watch(game.address), ConnectResult::Connected);
    EXPECT_EQ(dee.Watch(game.address), ConnectResult::NoWatchers);
    // Watchers take no table: both of them are still free for players.
    auto ann = Seated(game, "Ann");
    auto bob = Seated(game, "Bob");
    EXPECT_EQ(game.server.WatcherCount(), 1);
    EXPECT_EQ(game.server.PlayerCount(), 2);
}

TEST(Watch, AWatcherTakesAFreeTableAndPlaysTheNextRoundOrKeepsWatching) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    auto ann = Seated(game, "Ann");
    auto bob = Seated(game, "Bob");
    CNetPlayer cyd("Cyd"), dee("Dee");
    ASSERT_EQ(cyd.Watch(game.address), ConnectResult::Connected);
    ASSERT_EQ(dee.Watch(game.address), ConnectResult::Connected);
    ASSERT_TRUE(Watching(cyd, cyd));
    ASSERT_TRUE(Watching(dee, dee));

    cyd.engine.TakeFreeTable();
    // Tables count from 0 and Ann and Bob hold 0 and 1, so the one free table is 2. With Cyd on it
    // none is left for Dee.
    ASSERT_EQ(cyd.WaitForTable(), 2);
    EXPECT_FALSE(cyd.engine.Watching());
    EXPECT_FALSE(game.server.IsWatcher(cyd.Id()));
    EXPECT_TRUE(ann->Saw(Event(Ev::PLAYER_ROLE, cyd.Id(), Code(PlayerRole::Player))));
    EXPECT_TRUE(ann->Saw(Event(Ev::SEAT_TAKEN, 2, cyd.Id())));

    // No table left: Dee is told and keeps watching, connected.
    dee.engine.TakeFreeTable();
    ASSERT_TRUE(dee.tap.WaitFor(
        [](const TapState& s) { return s.Games(GameMessageKind::NO_FREE_TABLE).size() == 1; }));
    EXPECT_TRUE(dee.engine.Watching());
    EXPECT_EQ(dee.sink.Copy().Count(Ev::CONNECTION_OVER), 0u);

    game.server.StartRound();
    ASSERT_TRUE(cyd.sink.WaitFor([](const SinkState& s) { return s.Count(Ev::NEW_PIECE) > 0; }));
    EXPECT_TRUE(cyd.engine.Playing());
    // Cyd sat down before the round started, so table 2 plays in it from the beginning.
    EXPECT_FALSE(game.server.IsOut(2));
    EXPECT_FALSE(dee.engine.Playing());
}

// A server of before watchers: its handler knows only players.
class PlayersOnly : public IServerHandler {
public:
    // Passes on just arrivals, departures and received data. Nothing about watchers is overridden,
    // so the interface's default answers for them.
    explicit PlayersOnly(CGameServer& server) : server(server) {}
    void OnPlayerArrived(int32_t id, const std::string& name) override { server.OnPlayerArrived(id, name); }
    void OnPlayerLeft(int32_t id) override { server.OnPlayerLeft(id); }
    void OnReceive(int32_t id, const uint8_t* d, size_t n) override { server.OnReceive(id, d, n); }

private:
    // Not owned: the server has to outlive this handler, which the test ensures by declaring it
    // first.
    CGameServer& server;
};

TEST(Watch, AServerThatKnowsNoWatchersSeatsAWatcherAsAPlayer) {
    CRandom random{7};
    CGameServer server{random};
    PlayersOnly old(server);
    // The transport is opened on the handler and not on the server, so every connection passes
    // through PlayersOnly.
    std::unique_ptr<CTransportServer> transport = CTransportServer::Open(old, "Old", ANY_FREE_PORT);
    ASSERT_TRUE(transport);
    server.AttachTransport(transport.get());
    ASSERT_EQ(server.HostGame("Old", false, ANY_FREE_PORT, 2, nullptr), 0);
    CNetPlayer cyd("Cyd");
    ASSERT_EQ(cyd.Watch(transport->LocalAddress()), ConnectResult::Connected);
    EXPECT_EQ(cyd.WaitForTable(), 0);
    EXPECT_FALSE(cyd.engine.Watching());
    // The client leaves first, then the transport closes, and last the server lets go of its
    // pointer. The transport is declared after the server and so destroyed before it; a pointer
    // left attached would dangle.
    cyd.engine.CloseSession();
    transport->Close();
    server.AttachTransport(nullptr);
}

TEST(Watch, AWatchHelloReadsAsAPlayersHelloWithoutTheMark) {
    struct Case {
        std::vector<uint8_t> hello;
        // Null skips the comparison with a fixed name, as for the 300-letter one, where the mark
        // and the agreement of both readings are what counts.
        const char* name;
        bool watch;
    } cases[] = {
        {BuildHello("Cyd", nullptr, true), "Cyd", true},
        {BuildHello("Cyd"), "Cyd", false},
        {BuildHello(std::string(300, 'x'), nullptr, true), nullptr, true},
        {{'M', 'I', 'V', 'H', 'C', 0, 'X'}, "C", false},
        {{'M', 'I', 'V', 'H', 'C', 0, 'W', 'W'}, "C", false},
    };
    for (const Case& c : cases) {
        std::string name;
        // Both start as the opposite of what is expected, so the checks pass only if ParseHello
        // really writes them.
        bool rejoin = true, watch = !c.watch;
        ASSERT_TRUE(ParseHello(c.hello.data(), c.hello.size(), name, nullptr, &rejoin, &watch));
        EXPECT_FALSE(rejoin);
        EXPECT_EQ(watch, c.watch);
        if (c.name) {
            EXPECT_EQ(name, c.name);
        }
        // What a program before watchers reads: the same name, no token.
        std::string plain;
        // Leaves out the optional outputs, as a caller that knows nothing of the mark would; the
        // mark must neither make the parse fail nor end up in the name.
        ASSERT_TRUE(ParseHello(c.hello.data(), c.hello.size(), plain));
        EXPECT_EQ(plain, name);
    }
}

}  // namespace
