// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms of the dedicated server on real ENet over 127.0.0.1: rounds that start by
// themselves, bots that make room, players who vanish, and the operator's commands.
#include <signal.h>

#include <future>
#include <string>

#include "../settings/TempFolder.h"
#include "CDedicatedServer.h"
#include "CReplayLibrary.h"
#include "CTransportClient.h"
#include "GameEvents.h"
#include "RoomBots.h"
#include "RoomFixture.h"

namespace {

bool SawText(const CNetPlayer& p, TextEventKind kind, const std::string& text) {
    return p.sink.WaitFor([&](const SinkState& s) { return s.CountText(kind, text) > 0; });
}
bool Saw(const CNetPlayer& p, GameEventType type) {
    return p.sink.WaitFor([&](const SinkState& s) { return s.Count(type) > 0; });
}

}  // namespace

TEST_F(RoomFixture, TwoBotsStartARoundByThemselvesAndOneWinsThenTheNextStarts) {
    std::unique_ptr<CRoom> room = OpenRoom("Bots", 4, 2);
    ASSERT_TRUE(log.WaitFor({"room Bots: round 1 starts with 2 players"})) << log.All();
    ASSERT_TRUE(log.WaitFor({"room Bots: round 1 won by Bot "})) << log.All();
    EXPECT_TRUE(log.WaitFor({"room Bots: round 2 starts with 2 players"})) << log.All();
    // Each round was announced in the chat by the server.
    CDroppingPlayer* bot = FirstBot();
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(SawText(bot->player, TextEventKind::CHAT, "Server> Round starts in 1 s"));
    EXPECT_GE(room->RoundsStarted(), 2);
}

TEST_F(RoomFixture, APersonJoinsAndPlaysARoundAgainstABot) {
    services.countdownSeconds = 1;
    // At least two players: with Ada here, one bot.
    std::unique_ptr<CRoom> room = OpenRoom("Duel", 4, 2);
    CDroppingPlayer ada("Ada");
    ASSERT_TRUE(ada.Join(Address(*room)));
    ASSERT_TRUE(log.WaitFor({"room Duel: Ada joined from 127.0.0.1:"})) << log.All();
    ASSERT_TRUE(log.WaitFor({"room Duel: round 1 starts with "})) << log.All();
    EXPECT_TRUE(Saw(ada.player, GameEventType::GAME_START));
    EXPECT_TRUE(Saw(ada.player, GameEventType::NEW_PIECE));
    ASSERT_TRUE(log.WaitFor({"room Duel: round 1 won by "})) << log.All();
    // Ada heard how her round ended, whichever way it went.
    EXPECT_TRUE(ada.player.sink.WaitFor([](const SinkState& s) {
        return s.Count(MakeGameEvent(Code(GameEventType::GAME_OVER), Code(GameOverCase::ALL_OVER))) > 0;
    }));
}

TEST_F(RoomFixture, APersonWhoComesDuringTheBotsRoundIsToldAndTheRoundIsCutShort) {
    botsDrop = false;  // left alone, their round would run for a long while
    std::unique_ptr<CRoom> room = OpenRoom("Late", 4, 3);
    ASSERT_TRUE(log.WaitFor({"room Late: round 1 starts with 3 players"})) << log.All();
    CNetPlayer ada("Ada");
    ASSERT_TRUE(ada.Join(Address(*room)));
    EXPECT_TRUE(ada.sink.WaitFor([](const SinkState& s) {
        for (const TextEventRecord& t : s.texts)
            if (t.text.rfind("Server> This round has run 0:", 0) == 0 &&
                t.text.find(": you play from the next round") != std::string::npos)
                return true;
        return false;
    }));
    ASSERT_TRUE(log.WaitFor({"room Late: round 1 goes into sudden death: Ada waits to play"})) << log.All();
    ASSERT_TRUE(log.WaitFor({"room Late: round 2 starts with 4 players"})) << log.All();
    EXPECT_TRUE(ada.sink.WaitFor([](const SinkState& s) { return s.Count(GameEventType::NEW_PIECE) > 0; }));
}

TEST_F(RoomFixture, OneBotAskedForStaysBesideTheOnePersonWhoPlays) {
    std::unique_ptr<CRoom> room = OpenRoom("Pair", 4, 1);
    CDroppingPlayer ada("Ada");
    ASSERT_TRUE(ada.Join(Address(*room)));
    ASSERT_TRUE(log.WaitFor({"room Pair: round 1 won by "})) << log.All();
    ASSERT_TRUE(log.WaitFor({"room Pair: round 3 starts with 2 players"})) << log.All();
    EXPECT_EQ(log.All().find(" leaves"), std::string::npos) << log.All();
}

TEST_F(RoomFixture, BotsLeaveATableFreeAndMakeWayForAPersonWhoPlays) {
    // Three bots asked for, three tables: the bots leave one free.
    std::unique_ptr<CRoom> room = OpenRoom("Full", 3, 3);
    ASSERT_TRUE(log.WaitFor({"room Full: round 1 starts with 2 players"})) << log.All();
    CNetPlayer ada("Ada");
    ASSERT_TRUE(ada.Join(Address(*room)));
    EXPECT_GE(ada.WaitForTable(), 0);
    // Ada has not played yet: both bots stay for her first round ...
    ASSERT_TRUE(log.WaitFor({"starts with 3 players"})) << log.All();
    EXPECT_EQ(log.All().find("leaves"), std::string::npos) << log.All();
    // ... and once she has, one gives its seat up so that a table is free again.
    ASSERT_TRUE(log.WaitFor({"room Full: bot ", " leaves"})) << log.All();
    ASSERT_TRUE(log.WaitFor({"starts with 2 players", "round 3"}) ||
                log.WaitFor({"starts with 2 players", "round 4"}))
        << log.All();
    EXPECT_EQ(room->BotsSeated(), 1);
}

// The game's own bots take no connection: with one connection allowed per address, a
// person from this machine still comes in beside two of them and sits down.
TEST_F(RoomFixture, TheGamesBotsTakeNoConnectionFromAPersonOfTheSameMachine) {
    services.bots = GameBots();
    services.botName = GameBotName;
    services.transportLimits.maxPeersPerAddress = 1;
    std::unique_ptr<CRoom> room = OpenRoom("Home", 3, 2);
    ASSERT_TRUE(log.WaitFor({"room Home: round 1 starts with 2 players"})) << log.All();
    CNetPlayer eve("Eve");
    ASSERT_TRUE(eve.Join(Address(*room)));
    EXPECT_GE(eve.WaitForTable(), 0) << log.All();
    ASSERT_TRUE(log.WaitFor({"room Home: Eve joined from 127.0.0.1:"})) << log.All();
    const std::string status = room->Status();
    EXPECT_NE(status.find("3/3 seated, 1 person, 2 bots"), std::string::npos) << status;
}

namespace {
struct Deaf : ISessionHandler {
    void OnSessionMessage(const uint8_t*, size_t) override {}
};
}  // namespace

// Connections that say hello and nothing else are let go; ones that also take a table and
// show nothing at it take none from a bot, hold no round, and are let go too.
TEST_F(RoomFixture, IdleConnectionsTakeNoTableFromABotAndHoldNoRound) {
    services.gameLimits.silentSeatMs = 1500;  // the bots' rounds are short: be out well before
    const auto patient = std::chrono::seconds(120);  // rounds of bots, on a loaded machine
    std::unique_ptr<CRoom> room = OpenRoom("Idle", 3, 3);
    ASSERT_TRUE(log.WaitFor({"room Idle: round 1 starts with 2 players"}, patient)) << log.All();
    Deaf deaf;
    const GameBytes ask = BuildGame(GameMessage{0, GameMessageKind::REQUEST_TABLE, -1});
    std::vector<std::unique_ptr<CTransportClient>> idle;
    const auto connect = [&](const std::string& name, bool asking) {
        idle.push_back(std::make_unique<CTransportClient>(deaf));
        std::promise<ConnectResult> done;
        ASSERT_TRUE(idle.back()->Connect(Address(*room), name, [&](ConnectResult r) { done.set_value(r); }));
        ASSERT_EQ(done.get_future().get(), ConnectResult::Connected);
        if (asking) idle.back()->SendToServer(ask.data(), ask.size(), SendPriority::High);
    };
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(connect("Mute" + std::to_string(i), false));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(log.WaitFor({"room Idle: limit hit by Mute" + std::to_string(i), "asked for no table, let go"},
                                patient))
            << log.All();
    // Ones that ask at once: one gets the free table, shows nothing in its round, goes out
    // of it and is let go; the bots never left.
    for (int i = 0; i < 6; ++i) ASSERT_NO_FATAL_FAILURE(connect("Idle" + std::to_string(i), true));
    ASSERT_TRUE(log.WaitFor({"room Idle: limit hit by Idle", "a silent seat, out of the round"}, patient)) << log.All();
    ASSERT_TRUE(log.WaitFor({"room Idle: let Idle", "go: its seat showed nothing of a game"}, patient)) << log.All();
    EXPECT_EQ(room->BotsSeated(), 2);
    EXPECT_EQ(log.All().find(" leaves"), std::string::npos) << log.All();
    EXPECT_EQ(log.All().find("makes room"), std::string::npos) << log.All();
    // A person who comes still finds a table: the free one, once the bots' round she came
    // into is over (the room seats newcomers only between rounds).
    CNetPlayer ada("Ada");
    ASSERT_TRUE(ada.Join(Address(*room)));
    EXPECT_GE(ada.WaitForTable(patient), 0) << log.All();
    for (auto& c : idle) c->Close();
}

TEST_F(RoomFixture, AKilledPlayerFreesItsSeatAndTheRoundGoesOn) {
    services.countdownSeconds = 1;
    // A silent link is given up after 1 to 2 s, its seat kept 1 s for a rejoin: all well
    // before the others' idle tables fill up and end the round.
    services.transportLimits.peerTimeoutMinMs = 1000;
    services.transportLimits.peerTimeoutMaxMs = 2000;
    services.transportLimits.rejoinGraceMs = 1000;
    std::unique_ptr<CRoom> room = OpenRoom("Crash", 4, 0);
    CPeerProcess carl({"player", Address(*room), "Carl"});
    ASSERT_TRUE(carl.Started());
    ASSERT_EQ(carl.ReadLine().rfind("id ", 0), 0u);
    CNetPlayer ann("Ann"), bob("Bob");
    ASSERT_TRUE(ann.Join(Address(*room)));
    ASSERT_TRUE(bob.Join(Address(*room)));
    ASSERT_TRUE(log.WaitFor({"room Crash: round 1 starts with 3 players"})) << log.All();
    ASSERT_TRUE(Saw(ann, GameEventType::GAME_START));

    carl.Kill();  // no goodbye: the transport notices the silence
    ASSERT_TRUE(log.WaitFor({"room Crash: Carl left"})) << log.All();
    EXPECT_TRUE(ann.sink.WaitFor(
        [](const SinkState& s) { return s.Count(GameEventType::PLAYER_LEFT) > 0; }));
    const std::string status = room->Status();
    EXPECT_NE(status.find("2/4 seated"), std::string::npos) << status;
    EXPECT_NE(status.find("round running"), std::string::npos) << status << log.All();
    EXPECT_EQ(room->RoundsStarted(), 1);
    EXPECT_EQ(ann.sink.Copy().Count(GameEventType::GAME_START), 1u);
}

TEST(DedicatedServer, TheConsoleSpeaksKicksStartsAndTellsTheState) {
    CCapturedLog log;
    ServerConfig config;
    config.countdownSeconds = 60;  // only the console starts the round here
    for (const char* name : {"One", "Two"}) {
        RoomConfig room;
        room.name = name;
        room.port = ANY_FREE_PORT;
        room.listed = false;
        room.tables = 4;
        config.rooms.push_back(room);
    }
    CDedicatedServer server(config, log.log);
    ASSERT_TRUE(server.Open());
    const std::string address = "127.0.0.1:" + std::to_string(server.Rooms()[1]->Port());
    CNetPlayer ada("Ada"), bob("Bob");
    ASSERT_TRUE(ada.Join(address));
    ASSERT_TRUE(bob.Join(address));
    ASSERT_GE(ada.WaitForTable(), 0);
    ASSERT_GE(bob.WaitForTable(), 0);

    bool quit = false;
    ASSERT_TRUE(log.WaitFor({"room Two: Bob joined"}));
    // The room's clock takes the arrivals in within a tick.
    std::string status;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         status.find("2 people") == std::string::npos && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = server.Execute("status", quit);
    }
    EXPECT_NE(status.find("1. One: port "), std::string::npos) << status;
    EXPECT_NE(status.find("2. Two: port "), std::string::npos) << status;
    EXPECT_NE(status.find("2/4 seated, 2 people, 0 bots"), std::string::npos) << status;
    EXPECT_NE(status.find("(Ada, Bob)"), std::string::npos) << status;

    server.Execute("say Welcome to the Friday cup", quit);
    EXPECT_TRUE(SawText(ada, TextEventKind::CHAT, "Server> Welcome to the Friday cup"));

    server.Execute("start Two", quit);
    EXPECT_TRUE(Saw(bob, GameEventType::GAME_START));
    EXPECT_TRUE(
        log.WaitFor({"room Two: round 1 starts with 2 players (started from the console)"}));

    EXPECT_EQ(server.Execute("kick Nobody", quit), "nobody is called Nobody\n");
    EXPECT_EQ(server.Execute("kick Ada", quit), "");
    EXPECT_TRUE(Saw(ada, GameEventType::CONNECTION_OVER));
    EXPECT_TRUE(log.WaitFor({"room Two: kicked Ada"}));
    EXPECT_TRUE(log.WaitFor({"room Two: Ada left"}));

    EXPECT_EQ(server.Execute("start 7", quit), "no room 7\n");
    EXPECT_NE(server.Execute("dance", quit).find("commands: status"), std::string::npos);
    EXPECT_FALSE(quit);
    server.Execute("quit", quit);
    EXPECT_TRUE(quit);
    server.Close();
    // Bob was told the game is over, not left to time out.
    EXPECT_TRUE(bob.sink.WaitFor(
        [](const SinkState& s) { return s.Count(GameEventType::CONNECTION_OVER) > 0; }));
    EXPECT_FALSE(bob.tap.Copy().Games(GameMessageKind::STOP).empty());
}

TEST_F(RoomFixture, TheRoomsLimitsHoldAFloodBackAndSayWho) {
    services.gameLimits.chatLines = 2;
    services.gameLimits.chatWindowMs = 60000;
    services.countdownSeconds = 60;
    std::unique_ptr<CRoom> room = OpenRoom("Quiet", 4, 0);
    CNetPlayer ada("Ada"), bob("Bob");
    ASSERT_TRUE(ada.Join(Address(*room)));
    ASSERT_TRUE(bob.Join(Address(*room)));
    ASSERT_GE(ada.WaitForTable(), 0);
    ASSERT_GE(bob.WaitForTable(), 0);
    for (int i = 0; i < 6; ++i)
        ada.engine.SendChat(PlayerAction::CHAT, "spam " + std::to_string(i));
    ASSERT_TRUE(log.WaitFor({"room Quiet: limit hit by Ada: chat lines"})) << log.All();
    // The two lines let through reach Bob; the rest never do, and Bob still talks.
    EXPECT_TRUE(SawText(bob, TextEventKind::CHAT, "Ada> spam 1"));
    bob.engine.SendChat(PlayerAction::CHAT, "still here");
    EXPECT_TRUE(SawText(ada, TextEventKind::CHAT, "Bob> still here"));
    EXPECT_TRUE(SawText(bob, TextEventKind::CHAT, "Bob> still here"));
    EXPECT_EQ(bob.sink.Copy().CountText(TextEventKind::CHAT, "Ada> spam 2"), 0u);
}

TEST_F(RoomFixture, AWatcherTakesNoBotsSeatAndSeesTheRounds) {
    std::unique_ptr<CRoom> room = OpenRoom("Show", 3, 2);
    ASSERT_TRUE(log.WaitFor({"room Show: round 1 starts with 2 players"})) << log.All();
    CNetPlayer wes("Wes");
    ASSERT_EQ(wes.Watch(Address(*room)), ConnectResult::Connected);
    ASSERT_TRUE(log.WaitFor({"room Show: round 2 starts with 2 players"})) << log.All();
    EXPECT_TRUE(wes.sink.WaitFor([](const SinkState& s) { return s.Shown(0) > 0 && s.Shown(1) > 0; }));
    EXPECT_TRUE(wes.engine.Watching());
    EXPECT_EQ(room->BotsSeated(), 2);
    EXPECT_EQ(log.All().find("makes room for Wes"), std::string::npos) << log.All();
}

TEST_F(RoomFixture, ARecordedRoomSavesEachRoundAsAWatcherSawIt) {
    TempFolder folder;
    CReplayLibrary library(folder / "replays");
    services.replays = &library;
    std::unique_ptr<CRoom> room = OpenRoom("Taped", 3, 2);
    ASSERT_TRUE(log.WaitFor({"room Taped: round 1 won by "})) << log.All();
    ASSERT_TRUE(log.WaitFor({"room Taped: round 2 starts"})) << log.All();
    room->Close();
    library.Flush();
    const std::vector<std::string> files = library.List();
    ASSERT_GE(files.size(), 1u);
    // The oldest is round 1: both tables (their players tell a watcher live, their blocks
    // come as they land), its start and its end.
    ReplayFile round;
    std::string error;
    ASSERT_TRUE(CReplayLibrary::Load(files.back(), round, error)) << error;
    bool tables[2] = {}, start = false, over = false;
    for (const ReplayRecord& r : round.records) {
        if (r.kind == ReplayRecordKind::Snapshot && r.table >= 0 && r.table < 2) tables[r.table] = true;
        if (r.kind == ReplayRecordKind::GameEvent && r.event.type == Code(GameEventType::BLOCK_ADDED) &&
            r.event.a4 >= 0 && r.event.a4 < 2)
            tables[r.event.a4] = true;
        if (r.kind == ReplayRecordKind::GameEvent && r.event.type == Code(GameEventType::GAME_OVER) &&
            r.event.a1 == Code(GameOverCase::ALL_OVER))
            over = true;
        if (r.kind == ReplayRecordKind::GameEvent && r.event.type == Code(GameEventType::SEAT_TAKEN)) start = true;
    }
    EXPECT_TRUE(tables[0] && tables[1]);
    EXPECT_TRUE(start);
    EXPECT_TRUE(over);
    // The recorder watches: the room still has its two bots at the tables.
    EXPECT_NE(log.All().find("Replays watches"), std::string::npos) << log.All();
}

TEST_F(RoomFixture, TheRecorderTakesNoWatchersPlaceAndEveryRefusalIsLogged) {
    TempFolder folder;
    CReplayLibrary library(folder / "replays");
    services.replays = &library;
    services.gameLimits.maxWatchers = 1;
    std::unique_ptr<CRoom> room = OpenRoom("Taped", 3, 2);
    ASSERT_TRUE(log.WaitFor({"room Taped: Replays watches"})) << log.All();
    CNetPlayer wes("Wes"), xan("Xan");
    EXPECT_EQ(wes.Watch(Address(*room)), ConnectResult::Connected);
    EXPECT_EQ(xan.Watch(Address(*room)), ConnectResult::NoWatchers);
    EXPECT_TRUE(log.WaitFor({"room Taped: refused Xan from 127.0.0.1:", "no room for another watcher"})) << log.All();
}
