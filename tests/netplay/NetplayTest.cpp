// SPDX-License-Identifier: GPL-3.0-or-later
// Network games from the join to the winner: three (or more) real engines, each on its own
// ENet client and timer thread, playing on a real game server over 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include "GameEvents.h"
#include "NetplayFixture.h"
#include "SpellCatalogue.h"

namespace {

using Ev = GameEventType;
using Players = std::vector<std::unique_ptr<CNetPlayer>>;

constexpr int32_t LSD = Code(SpellKind::LSD);  // offensive: event 35 at the table it hits
constexpr int32_t LUNAR_GRAVITY = Code(SpellKind::LUNAR_GRAVITY);  // defensive: event 32 there
constexpr int START_COLUMN = 3;        // where every piece comes in
constexpr int FLOOR = TABLE_ROWS - 1;

std::unique_ptr<CNetPlayer> JoinSeated(const CHostedGame& game, const std::string& name,
                                       TransportLimits limits = {}) {
    auto p = std::make_unique<CNetPlayer>(name, limits);
    EXPECT_TRUE(p->Join(game.address)) << name;
    EXPECT_GE(p->WaitForTable(), 0) << name << " got no table";
    return p;
}

Players SeatThree(const CHostedGame& game) {
    Players players;
    for (const char* name : {"Ann", "Bob", "Cyd"}) players.push_back(JoinSeated(game, name));
    return players;
}

// Starts a round and waits until every engine has its first piece falling.
void StartRound(CHostedGame& game, const Players& players) {
    game.server.StartRound();
    // The tap records a message after the engine has handled it: wait for both.
    for (const auto& p : players) {
        ASSERT_TRUE(p->sink.WaitFor([](const SinkState& s) { return s.Count(Ev::NEW_PIECE) > 0; }))
            << p->name << " has no first piece";
        ASSERT_TRUE(p->tap.WaitFor([](const TapState& s) {
            return !s.Games(GameMessageKind::FIRST_PIECE).empty();
        })) << p->name
            << " has no first piece on the wire";
    }
}

size_t EventCount(const CNetPlayer& p, GameEventType type) {
    return p.sink.Copy().Count(type);
}

// A line of three spell blocks on each side of the falling piece's column, then a fast
// drop: the landing clears both lines and puts six spells on the pile.
void GainSpells(CNetPlayer& p, int32_t leftKind, int32_t rightKind) {
    const size_t before = EventCount(p, Ev::SPELL_GAINED);
    for (int x = 0; x < 3; ++x) p.engine.PlaceBlock(x, FLOOR, leftKind);
    for (int x = 4; x < 7; ++x) p.engine.PlaceBlock(x, FLOOR, rightKind);
    p.engine.KeyAction(PlayerAction::FAST_DROP, 0);
    ASSERT_TRUE(p.sink.WaitFor(
        [&](const SinkState& s) { return s.Count(Ev::SPELL_GAINED) >= before + 6; }));
    p.engine.KeyAction(PlayerAction::FAST_DROP, 1);
}

// Fills the entry column below the falling piece so that it lands in the top rows: the
// engine's table is full and it tells the server it is out.
void ForceOut(CNetPlayer& p) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        const size_t pieces = EventCount(p, Ev::NEW_PIECE);
        p.engine.Pause();
        const PieceCodes piece = p.engine.CurrentPiece();
        if (p.engine.PieceActive() && p.engine.PieceRow() <= 2) {
            // Two colours that neither the piece nor the table has: the filling makes no line.
            std::set<int> used{piece.bottom, piece.middle, piece.top};
            for (int x = 0; x < TABLE_COLUMNS; ++x)
                for (int y = 0; y < TABLE_ROWS; ++y)
                    used.insert(p.engine.CellColour(p.Table(), x, y));
            std::vector<int> spare;
            for (int c = 0; c < 7; ++c)
                if (!used.count(c)) spare.push_back(c);
            ASSERT_GE(spare.size(), 2u);
            for (int y = 3; y <= FLOOR; ++y)
                if (p.engine.CellColour(p.Table(), START_COLUMN, y) < 0)
                    p.engine.PlaceBlock(START_COLUMN, y, spare[y % 2]);
            p.engine.Resume();
            if (p.tap.WaitFor([&](const TapState& s) {
                    for (const GameMessage& m : s.Games(GameMessageKind::OUT))
                        if (m.a == 0 && m.b == p.Id())
                            return true;
                    return false;
                }))
                return;
            continue;
        }
        // Too late for this piece (a stalled machine): try the next one.
        p.engine.Resume();
        ASSERT_TRUE(p.sink.WaitFor([&](const SinkState& s) { return s.Count(Ev::NEW_PIECE) > pieces; }));
    }
    FAIL() << p.name << " never went out";
}

GameEventRecord Event(GameEventType type, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0) {
    return MakeGameEvent(Code(type), a1, a2, a3);
}

// A chat line from `from` that everybody has shown: whatever the server sent each of them
// on the high-priority channel before it has been handled too.
void Settle(const Players& players, CNetPlayer& from, const std::string& tag) {
    from.engine.SendChat(PlayerAction::CHAT, tag);
    const std::string line = from.name + "> " + tag;
    for (const auto& p : players)
        ASSERT_TRUE(p->sink.WaitFor(
            [&](const SinkState& s) { return s.CountText(TextEventKind::CHAT, line) == 1; }))
            << p->name;
}

TEST(Netplay, JoinersHearTheirIdFirstAndSitAtTheLowestFreeTable) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    Players players = SeatThree(game);
    for (int t = 0; t < 3; ++t) {
        CNetPlayer& p = *players[t];
        EXPECT_EQ(p.Table(), t) << p.name;
        EXPECT_EQ(game.server.SeatAt(t), p.Id());
        EXPECT_TRUE(p.Saw(Event(Ev::OWN_TABLE, -1, t, 3)));
        EXPECT_TRUE(p.Saw(Event(Ev::TABLE_COUNT, 3)));

        // Our id, then everybody already here with their tables, then ourselves as newcomer.
        const TapState wire = p.tap.Copy();
        ASSERT_GE(wire.received.size(), static_cast<size_t>(t + 2));
        PlayerIdMessage yourId;
        ASSERT_TRUE(ParseYourId(wire.received[0].data(), wire.received[0].size(), yourId));
        EXPECT_EQ(yourId.playerId, p.Id());
        for (int k = 0; k <= t; ++k) {
            PlayerInfoMessage info;
            ASSERT_TRUE(ParsePlayerInfo(wire.received[1 + k].data(), wire.received[1 + k].size(), info));
            const bool self = k == t;
            EXPECT_EQ(info.newcomer, self ? 1 : 0);
            EXPECT_EQ(info.playerId, players[k]->Id());
            EXPECT_EQ(info.name, players[k]->name);
            if (!self) {
                EXPECT_EQ(info.table, k);
            }
        }
    }
    // The earlier players heard of each later one and saw them sit down.
    EXPECT_TRUE(players[0]->sink.WaitFor([](const SinkState& s) {
        return s.CountText(TextEventKind::PLAYER_JOINED, "Bob") == 1 &&
               s.CountText(TextEventKind::PLAYER_JOINED, "Cyd") == 1;
    }));
    EXPECT_TRUE(players[0]->Saw(Event(Ev::SEAT_TAKEN, 2, players[2]->Id())));
    EXPECT_EQ(players[0]->sink.Copy().CountText(TextEventKind::PLAYER_JOINED, "Ann"), 0u);

    // Bob leaves: his table comes free and the next player gets it, not table 3.
    const int32_t bob = players[1]->Id();
    players[1]->engine.CloseSession();
    for (int k : {0, 2}) EXPECT_TRUE(players[k]->Saw(Event(Ev::PLAYER_LEFT, bob, 1)));
    EXPECT_EQ(game.server.SeatAt(1), 0);
    auto dan = JoinSeated(game, "Dan");
    EXPECT_EQ(dan->Table(), 1);
    EXPECT_EQ(game.server.SeatAt(1), dan->Id());
}

TEST(Netplay, APlayerTooManyHearsMaximumPlayerReachAndLeaves) {
    CHostedGame game(2);
    ASSERT_TRUE(game.Hosting());
    auto ann = JoinSeated(game, "Ann");
    auto bob = JoinSeated(game, "Bob");
    CNetPlayer cyd("Cyd");
    ASSERT_TRUE(cyd.Join(game.address));
    ASSERT_TRUE(cyd.sink.WaitFor([](const SinkState& s) { return s.Count(Ev::CONNECTION_OVER) == 1; }));
    const SinkState seen = cyd.sink.Copy();
    ASSERT_EQ(seen.CountText(TextEventKind::NO_TABLE, "Maximum player reach"), 1u);
    EXPECT_EQ(seen.Count(Ev::OWN_TABLE), 0u);
    // The notice comes first and stays up a while before the screen leaves the game.
    const auto notice = std::find(seen.order.begin(), seen.order.end(),
                                  SinkState::TextMark(Code(TextEventKind::NO_TABLE)));
    const auto over = std::find(seen.order.begin(), seen.order.end(), Ev::CONNECTION_OVER);
    EXPECT_LT(notice, over);
    EXPECT_TRUE(cyd.tap.WaitFor(
        [](const TapState& s) { return s.Games(GameMessageKind::NO_TABLE).size() == 1; }));
    EXPECT_EQ(cyd.Table(), -1);
    EXPECT_EQ(game.server.SeatAt(0), ann->Id());
    EXPECT_EQ(game.server.SeatAt(1), bob->Id());
}

TEST(Netplay, ARoundStartsAndEveryTableIsShownToTheOthersOnly) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    Players players = SeatThree(game);
    ASSERT_NO_FATAL_FAILURE(StartRound(game, players));
    for (const auto& p : players) {
        EXPECT_EQ(EventCount(*p, Ev::GAME_START), 1u) << p->name;
        EXPECT_TRUE(p->engine.Playing());
        // The server's first piece: plain colours, falling on our own table. (The tap notes
        // it once the engine is done with it, a moment after the piece appears.)
        ASSERT_TRUE(p->tap.WaitFor(
            [](const TapState& s) { return !s.Games(GameMessageKind::FIRST_PIECE).empty(); }));
        const TapState wire = p->tap.Copy();
        const std::vector<GameMessage> first = wire.Games(GameMessageKind::FIRST_PIECE);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].d, p->Table());
        for (int32_t code : {first[0].a, first[0].b, first[0].c}) {
            EXPECT_GE(code, 0);
            EXPECT_LE(code, 6);
        }
        EXPECT_TRUE(p->Saw(Event(Ev::PIECE_CODES, first[0].a, first[0].b, first[0].c)));
    }

    // A block Ann has on her floor shows on the others' picture of her table.
    CNetPlayer& ann = *players[0];
    ann.engine.PlaceBlock(0, FLOOR, 5);
    const size_t annCell = 0 * TABLE_ROWS + FLOOR;
    for (int k = 1; k < 3; ++k) {
        EXPECT_TRUE(players[k]->sink.WaitFor([&](const SinkState& s) {
            for (const ShownTable& t : s.shown)
                if (t.table == 0 && t.cells[annCell] == 5) return true;
            return false;
        })) << players[k]->name;
    }
    // Everybody's snapshot came back to everybody; nobody drew a picture of its own table.
    for (const auto& p : players) {
        // Read before waiting: the engine's lock must not be taken under the recorder's,
        // which the delivering thread takes under the engine's.
        const int own = p->Table();
        ASSERT_TRUE(p->sink.WaitFor([&](const SinkState& s) {
            for (int t = 0; t < 3; ++t)
                if (t != own && s.Shown(t) == 0) return false;
            return true;
        })) << p->name;
        EXPECT_TRUE(p->tap.WaitFor([&](const TapState& s) {
            for (const auto& bytes : s.received)
                if (ValidMessageType(bytes.data(), bytes.size()) == MessageType::SNAPSHOT &&
                    bytes[4] == own)
                    return true;
            return false;
        })) << p->name << " never got its own snapshot back";
        EXPECT_EQ(p->sink.Copy().Shown(own), 0u) << p->name;
    }
}

TEST(Netplay, ChatReachesEveryoneWithTheWritersName) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    Players players = SeatThree(game);
    ASSERT_NO_FATAL_FAILURE(Settle(players, *players[1], "hello all"));
    ASSERT_NO_FATAL_FAILURE(Settle(players, *players[0], "hi Bob"));
}

// Ann, Bob and Cyd at tables 0, 1 and 2, in a round that Cyd has already lost.
class RoundWithCydOut : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Hosting());
        players = SeatThree(game);
        ASSERT_NO_FATAL_FAILURE(StartRound(game, players));
        ASSERT_NO_FATAL_FAILURE(ForceOut(cyd()));
        for (const auto& p : players)
            EXPECT_TRUE(p->Saw(Event(Ev::GAME_OVER, Code(GameOverCase::PLAYER_LOST), cyd().Id())))
                << p->name;
        EXPECT_TRUE(cyd().Saw(Event(Ev::GAME_OVER, Code(GameOverCase::WE_LOST), 2)));  // two play on
    }
    CNetPlayer& ann() { return *players[0]; }
    CNetPlayer& bob() { return *players[1]; }
    CNetPlayer& cyd() { return *players[2]; }

    CHostedGame game{3};
    Players players;
};

TEST_F(RoundWithCydOut, CastsReachOnlyTheirTargets) {
    // Cyd may still be cast on by his table number, but the server never picks him for an
    // offensive spell.
    CNetPlayer& ann = this->ann();
    CNetPlayer& bob = this->bob();
    CNetPlayer& cyd = this->cyd();
    ASSERT_NO_FATAL_FAILURE(GainSpells(ann, LSD, LUNAR_GRAVITY));
    std::vector<int32_t> pile = ann.engine.SpellPile();
    ASSERT_EQ(std::count(pile.begin(), pile.end(), LSD), 3);
    ASSERT_EQ(std::count(pile.begin(), pile.end(), LUNAR_GRAVITY), 3);

    // Top first: every Lunar gravity to the server's choice (defensive: Ann herself), the
    // first LSD at Cyd's table number, the other two to the server's choice (Bob).
    bool tableCastDone = false;
    while (!(pile = ann.engine.SpellPile()).empty()) {
        const int32_t kind = pile.back();
        ASSERT_TRUE(kind == LSD || kind == LUNAR_GRAVITY) << kind;
        const int32_t defensive = ann.engine.IsTopSpellDefensive();
        EXPECT_EQ(defensive, kind == LUNAR_GRAVITY ? 1 : 0);
        if (kind == LSD && !tableCastDone) {
            ann.engine.KeyAction(PlayerAction::CAST, cyd.Table() + 1, 0);
            tableCastDone = true;
        } else {
            ann.engine.KeyAction(PlayerAction::CAST, TARGET_AUTO, defensive);
        }
    }
    EXPECT_TRUE(ann.Saw(Event(Ev::SPELL_TOP, -1)));
    EXPECT_TRUE(ann.Saw(Event(Ev::LUNAR_GRAVITY), 3));
    EXPECT_TRUE(bob.Saw(Event(Ev::LSD, 0), 2));
    EXPECT_TRUE(cyd.Saw(Event(Ev::LSD, 0), 1));
    for (const auto& p : players) {
        EXPECT_TRUE(p->Saw(Event(Ev::SPELL_CAST, LUNAR_GRAVITY, ann.Id(), ann.Id()), 3)) << p->name;
        EXPECT_TRUE(p->Saw(Event(Ev::SPELL_CAST, LSD, bob.Id(), ann.Id()), 2)) << p->name;
    }
    ASSERT_NO_FATAL_FAILURE(Settle(players, ann, "done"));

    // Nothing reached a table it was not meant for; the table cast was relayed, not announced
    // by the server: each engine that heard it tells it itself, once.
    EXPECT_EQ(ann.sink.Copy().Count(Event(Ev::LSD, 0)), 0u);
    EXPECT_EQ(bob.sink.Copy().Count(Event(Ev::LSD, 0)), 2u);
    EXPECT_EQ(cyd.sink.Copy().Count(Event(Ev::LSD, 0)), 1u);
    for (CNetPlayer* p : {&bob, &cyd}) EXPECT_EQ(EventCount(*p, Ev::LUNAR_GRAVITY), 0u) << p->name;
    for (const auto& p : players) {
        const TapState wire = p->tap.Copy();
        ASSERT_EQ(wire.Games(GameMessageKind::CAST).size(), 1u) << p->name;
        EXPECT_EQ(wire.Games(GameMessageKind::CAST)[0].b, cyd.Table() + 1);
        EXPECT_EQ(wire.Games(GameMessageKind::CAST)[0].sender, ann.Id());
        EXPECT_EQ(wire.Games(GameMessageKind::SPELL_CAST).size(), 5u) << p->name;
        EXPECT_EQ(p->sink.Copy().Count(Ev::SPELL_CAST), 6u) << p->name;
        EXPECT_TRUE(p->Saw(Event(Ev::SPELL_CAST, LSD, cyd.Id(), ann.Id()))) << p->name;
    }
    EXPECT_EQ(ann.tap.Copy().Games(GameMessageKind::APPLY_SPELL).size(), 3u);
    EXPECT_EQ(bob.tap.Copy().Games(GameMessageKind::APPLY_SPELL).size(), 2u);
    EXPECT_EQ(cyd.tap.Copy().Games(GameMessageKind::APPLY_SPELL).size(), 0u);
}

TEST_F(RoundWithCydOut, ThePlayerLeftStandingWins) {
    CNetPlayer& ann = this->ann();
    CNetPlayer& bob = this->bob();
    CNetPlayer& cyd = this->cyd();
    ASSERT_NO_FATAL_FAILURE(Settle(players, cyd, "bye"));
    for (const auto& p : players)
        EXPECT_EQ(p->sink.Copy().Count(Event(Ev::GAME_OVER, Code(GameOverCase::ALL_OVER))), 0u);
    EXPECT_TRUE(ann.engine.Playing());
    EXPECT_TRUE(bob.engine.Playing());
    EXPECT_FALSE(cyd.engine.Playing());

    ASSERT_NO_FATAL_FAILURE(ForceOut(bob));
    for (const auto& p : players) {
        EXPECT_TRUE(p->Saw(Event(Ev::GAME_OVER, Code(GameOverCase::PLAYER_LOST), bob.Id())))
            << p->name;
        EXPECT_TRUE(p->Saw(Event(Ev::GAME_OVER, Code(GameOverCase::ALL_OVER)))) << p->name;
    }
    EXPECT_TRUE(ann.Saw(Event(Ev::GAME_OVER, Code(GameOverCase::WE_WON))));
    ASSERT_NO_FATAL_FAILURE(Settle(players, ann, "gg"));
    for (CNetPlayer* p : {&bob, &cyd})
        EXPECT_EQ(p->sink.Copy().Count(Event(Ev::GAME_OVER, Code(GameOverCase::WE_WON))), 0u);
    EXPECT_TRUE(bob.Saw(Event(Ev::GAME_OVER, Code(GameOverCase::WE_LOST), 1)));  // Ann plays on
    EXPECT_EQ(ann.sink.Copy().Count(Event(Ev::GAME_OVER, Code(GameOverCase::WE_LOST))), 0u);
    for (const auto& p : players) EXPECT_FALSE(p->engine.Playing()) << p->name;
    // On the wire: each one out (a = 0) and the round over (a = 1) to all, the win (a = 3)
    // to Ann alone.
    for (const auto& p : players) {
        std::multiset<int32_t> cases;
        for (const GameMessage& m : p->tap.Copy().Games(GameMessageKind::OUT)) cases.insert(m.a);
        const std::multiset<int32_t> expected =
            p.get() == &ann ? std::multiset<int32_t>{0, 0, 1, 3} : std::multiset<int32_t>{0, 0, 1};
        EXPECT_EQ(cases, expected) << p->name;
    }
    // Everyone is told who won and where they came: Cyd out first is third of three.
    const struct {
        CNetPlayer* player;
        int32_t place;
    } results[] = {{&ann, 1}, {&bob, 2}, {&cyd, 3}};
    for (const auto& r : results)
        EXPECT_TRUE(r.player->Saw(MakeGameEvent(Code(Ev::ROUND_RESULT), ann.Id(), ann.Table(), r.place)))
            << r.player->name;
}

TEST(Netplay, AKilledPlayerIsMissedThenGoesOutAndTheRoundGoesOn) {
    TransportLimits quick;  // the crashed player's seat comes free within seconds
    quick.notAnsweringMs = 1500;  // three of ENet's pings
    quick.peerTimeoutMinMs = 2500;
    quick.peerTimeoutMaxMs = 4000;
    quick.rejoinGraceMs = 1000;
    CHostedGame game(3, quick);
    ASSERT_TRUE(game.Hosting());
    Players players;
    players.push_back(JoinSeated(game, "Ann"));
    players.push_back(JoinSeated(game, "Bob"));
    CPeerProcess cyd({"player", game.address, "Cyd"});
    ASSERT_TRUE(cyd.Started());
    const std::string idLine = cyd.ReadLine();
    ASSERT_EQ(idLine.rfind("id ", 0), 0u) << idLine;
    const int32_t cydId = std::stoi(idLine.substr(3));
    ASSERT_TRUE(players[0]->Saw(Event(Ev::SEAT_TAKEN, 2, cydId)));

    ASSERT_NO_FATAL_FAILURE(StartRound(game, players));
    // Cyd plays: his table reaches the others.
    ASSERT_TRUE(players[0]->sink.WaitFor([](const SinkState& s) { return s.Shown(2) > 0; }));
    cyd.Kill();

    // First missed, then given up on, then out of the round and gone.
    for (const auto& p : players) {
        EXPECT_TRUE(p->sink.WaitFor([&](const SinkState& s) {
            return s.CountText(TextEventKind::LINK_STATUS, "Cyd lost the connection") == 1;
        })) << p->name;
        const SinkState seen = p->sink.Copy();
        ASSERT_GE(seen.texts.size(), 2u);
        EXPECT_EQ(seen.texts[seen.texts.size() - 2].text, "Cyd is not answering") << p->name;
        EXPECT_TRUE(p->sink.WaitFor([&](const SinkState& s) {
            for (const GameEventRecord& e : s.events)
                if (e.type == Ev::PLAYER_LEFT && e.PlayerId() == cydId)
                    return true;
            return false;
        })) << p->name;
        EXPECT_EQ(
            p->sink.Copy().Count(Event(Ev::GAME_OVER, Code(GameOverCase::PLAYER_LOST), cydId)), 1u)
            << p->name;
    }
    EXPECT_EQ(game.server.SeatAt(2), 0);
    EXPECT_EQ(game.server.PlayerCount(), 2);
    EXPECT_TRUE(game.server.RoundRunning()) << "two are still in it";
    // The round goes on: Bob's table keeps reaching Ann after the departure.
    const size_t shown = players[0]->sink.Copy().Shown(1);
    EXPECT_TRUE(players[0]->sink.WaitFor([&](const SinkState& s) { return s.Shown(1) > shown; }));
    for (const auto& p : players) {
        EXPECT_TRUE(p->engine.Playing()) << p->name;
        EXPECT_EQ(p->sink.Copy().Count(Event(Ev::GAME_OVER, Code(GameOverCase::ALL_OVER))), 0u)
            << p->name;
    }
}

TEST(Netplay, APlayerCannotTakeAnothersSeatOrShowAnothersTable) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    Players players = SeatThree(game);
    CNetPlayer& ann = *players[0];
    CNetPlayer& bob = *players[1];
    CNetPlayer& cyd = *players[2];

    // Bob asks for Ann's seat, then asks for a table the proper way: that answer (his own
    // seat again) is queued behind anything the first request caused.
    bob.engine.KeyAction(PlayerAction::TAKE_TABLE, 0);
    const GameBytes again = BuildGame(GameMessage{0, GameMessageKind::REQUEST_TABLE, bob.Table()});
    bob.client.SendToServer(again.data(), again.size(), SendPriority::High);
    // Nothing changed, so only Bob hears of his seat again.
    ASSERT_TRUE(bob.Saw(Event(Ev::SEAT_TAKEN, 1, bob.Id()), 2));
    EXPECT_EQ(game.server.SeatAt(0), ann.Id());

    // Bob sends a picture under Ann's table, then one of his own table.
    SnapshotMessage fake;
    fake.table = 0;
    for (int y = 0; y < SNAPSHOT_ROWS; ++y) {  // every cell colour 0
        fake.rowHigh[y] = 0;
        fake.rowLow[y] = 0;
    }
    const SnapshotBytes fakeBytes = BuildSnapshot(fake);
    SnapshotMessage own = fake;
    own.table = static_cast<uint8_t>(bob.Table());
    const SnapshotBytes ownBytes = BuildSnapshot(own);
    bob.client.SendToServer(fakeBytes.data(), fakeBytes.size(), SendPriority::Low);
    bob.client.SendToServer(ownBytes.data(), ownBytes.size(), SendPriority::Low);
    const int bobsTable = bob.Table();
    ASSERT_TRUE(cyd.sink.WaitFor([&](const SinkState& s) { return s.Shown(bobsTable) == 1; }));
    EXPECT_EQ(cyd.sink.Copy().Shown(0), 0u);
    EXPECT_EQ(cyd.sink.Copy().Count(Event(Ev::SEAT_TAKEN, 0, bob.Id())), 0u);
    EXPECT_EQ(cyd.sink.Copy().Count(Event(Ev::SEAT_TAKEN, 1, bob.Id())), 1u);
}

TEST(Netplay, TheHostClosingTheGameStopsEveryone) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    Players players = SeatThree(game);
    ASSERT_NO_FATAL_FAILURE(StartRound(game, players));
    game.server.CloseGame();  // with the real grace wait: GM_STOP leaves before the session
    for (const auto& p : players) {
        EXPECT_TRUE(p->sink.WaitFor([](const SinkState& s) { return s.Count(Ev::CONNECTION_OVER) > 0; }))
            << p->name;
        EXPECT_TRUE(p->tap.WaitFor([](const TapState& s) {
            return s.Games(GameMessageKind::STOP).size() == 1;
        })) << p->name;
        EXPECT_FALSE(p->engine.Playing()) << p->name;
        // The session's end after GM_STOP is the same end: the player is told once.
        EXPECT_TRUE(p->tap.WaitFor([](const TapState& s) { return s.lost == 1; })) << p->name;
        EXPECT_EQ(p->sink.Copy().Count(Ev::CONNECTION_OVER), 1u) << p->name;
    }
}

TEST(Netplay, ALostServerEndsTheGameAtEveryClient) {
    CPeerProcess host({"host", "3"});
    ASSERT_TRUE(host.Started());
    const std::string line = host.ReadLine();
    ASSERT_EQ(line.rfind("address ", 0), 0u) << line;
    const std::string address = line.substr(8);

    TransportLimits quick;  // the lost server is noticed within seconds, and given up on
    quick.peerTimeoutMinMs = 1000;
    quick.peerTimeoutMaxMs = 3000;
    quick.rejoinGraceMs = 2000;
    Players players;
    for (const char* name : {"Ann", "Bob"}) {
        auto p = std::make_unique<CNetPlayer>(name, quick);
        ASSERT_TRUE(p->Join(address)) << name;
        ASSERT_GE(p->WaitForTable(), 0) << name;
        players.push_back(std::move(p));
    }
    host.Tell("start");
    for (const auto& p : players)
        ASSERT_TRUE(p->sink.WaitFor([](const SinkState& s) { return s.Count(Ev::NEW_PIECE) > 0; }));
    host.Kill();

    for (const auto& p : players) {
        // Each tries to get back in before it gives up.
        EXPECT_TRUE(p->sink.WaitFor([](const SinkState& s) {
            return s.CountText(TextEventKind::LINK_STATUS, "The connection is lost: joining again...") == 1;
        })) << p->name;
        EXPECT_TRUE(p->sink.WaitFor([](const SinkState& s) { return s.Count(Ev::CONNECTION_OVER) == 1; }))
            << p->name;
        // The tap notes the loss once the engine has handled it.
        EXPECT_TRUE(p->tap.WaitFor([](const TapState& s) { return s.lost == 1; })) << p->name;
        const TapState wire = p->tap.Copy();
        EXPECT_TRUE(wire.Games(GameMessageKind::STOP).empty()) << p->name;  // lost, not closed
        EXPECT_FALSE(p->engine.Playing()) << p->name;
    }
}

// 1500 table requests from a seated player over the real link (within what the server lets
// one peer have waiting): nobody else hears of a single one (its seat did not change).
TEST(Netplay, AFloodOfTableRequestsIsNotMultipliedIntoBroadcasts) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    Players players = SeatThree(game);
    CNetPlayer& ann = *players[0];
    CNetPlayer& bob = *players[1];
    ASSERT_NO_FATAL_FAILURE(Settle(players, ann, "seated"));  // every seat heard of by now
    const size_t seatsHeard = bob.tap.Copy().Games(GameMessageKind::TABLE_TAKEN).size();
    const GameBytes ask = BuildGame(GameMessage{0, GameMessageKind::REQUEST_TABLE, ann.Table()});
    for (int i = 0; i < 1500; ++i) ann.client.SendToServer(ask.data(), ask.size(), SendPriority::High);
    // On the same channel after the flood: once Bob reads it, the server has handled them all.
    ASSERT_NO_FATAL_FAILURE(Settle(players, ann, "done"));
    EXPECT_EQ(bob.tap.Copy().Games(GameMessageKind::TABLE_TAKEN).size(), seatsHeard);
    EXPECT_EQ(game.server.SeatAt(0), ann.Id());
}

TEST(Netplay, AFloodOfCastsAndChatFromOnePlayerIsDroppedWhileTheOthersPlayOn) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    Players players = SeatThree(game);
    ASSERT_NO_FATAL_FAILURE(StartRound(game, players));
    CNetPlayer& ann = *players[0];
    CNetPlayer& bob = *players[1];
    CNetPlayer& cyd = *players[2];

    // Ann's client is a hostile one: "Mirror" at Bob's table and chat, as fast as it goes.
    // (A mirror never ends a round, so Bob's round shows whether the flood hurt him.)
    const auto start = std::chrono::steady_clock::now();
    const GameBytes mirror =
        BuildGame(GameMessage{0, GameMessageKind::CAST, 10, bob.Table() + 1, 0, 0, 0});
    const ChatBytes line = BuildChat(ChatMessage{0, "spam"});
    // (Within what the server lets one peer have waiting, 64 KB: past that ENet makes the
    // flooder's own link resend, which only slows the test.)
    for (int i = 0; i < 1000; ++i) {
        ann.client.SendToServer(mirror.data(), mirror.size(), SendPriority::High);
        if (i % 10 == 0) ann.client.SendToServer(line.data(), line.size(), SendPriority::High);
    }
    // The server answers a question after it has handled everything Ann sent before it.
    const size_t counts = ann.tap.Copy().Games(GameMessageKind::TABLE_COUNT).size();
    const GameBytes ask =
        BuildGame(GameMessage{0, GameMessageKind::REQUEST_TABLE_COUNT, 0, 0, 0, 0, 0});
    ann.client.SendToServer(ask.data(), ask.size(), SendPriority::High);
    ASSERT_TRUE(ann.tap.WaitFor(
        [&](const TapState& s) { return s.Games(GameMessageKind::TABLE_COUNT).size() > counts; }));
    ASSERT_NO_FATAL_FAILURE(Settle(players, cyd, "still here"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // room for one more line
    ASSERT_NO_FATAL_FAILURE(Settle(players, ann, "last"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const ServerLimits limits;
    const size_t casts = bob.tap.Copy().Games(GameMessageKind::CAST).size();
    EXPECT_GE(casts, static_cast<size_t>(limits.castBurst));
    EXPECT_LE(casts, static_cast<size_t>(limits.castBurst + limits.castsPerSecond * seconds + 1));
    EXPECT_TRUE(bob.engine.Playing());
    // The first five lines, and one a second of the flood's tail on a slow machine.
    const size_t spam = bob.sink.Copy().CountText(TextEventKind::CHAT, "Ann> spam");
    EXPECT_GE(spam, static_cast<size_t>(limits.chatLines));
    EXPECT_LE(spam, static_cast<size_t>(limits.chatLines + seconds * limits.chatLines * 1000.0 / limits.chatWindowMs + 1));
    EXPECT_EQ(ann.sink.Copy().CountText(TextEventKind::CHAT, "You are writing too fast: wait a few seconds."), 1u);
    // Bob's game goes on: his own piece still moves.
    const size_t moves = EventCount(bob, Ev::PIECE_MOVED);
    bob.engine.KeyAction(PlayerAction::LEFT);
    bob.engine.KeyAction(PlayerAction::RIGHT);
    EXPECT_TRUE(bob.sink.WaitFor([&](const SinkState& s) { return s.Count(Ev::PIECE_MOVED) > moves; }));
}

TEST(Netplay, LeavingWhileMessagesPourInDoesNotHang) {
    CHostedGame game(3);
    ASSERT_TRUE(game.Hosting());
    ServerLimits chatty;  // so that the lines really pour in
    chatty.chatLines = 1000000;
    chatty.addressChatLines = 1000000;
    game.server.SetLimits(chatty);
    for (int attempt = 0; attempt < 5; ++attempt) {
        Players players = SeatThree(game);
        // Ann's chat floods Bob's transport thread into his engine while Bob leaves. A line a
        // millisecond is a flood to Bob, yet lets Ann's own transport thread (which hands her
        // the echoes under her engine's lock) in between: lines sent back to back could keep
        // it out for longer than the wait on a busy machine, and Bob saw too few.
        std::atomic<bool> stop{false};
        std::thread flood([&] {
            while (!stop) {
                players[0]->engine.SendChat(PlayerAction::CHAT, "x");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const bool pouring = players[1]->sink.WaitFor(
            [](const SinkState& s) { return s.CountText(TextEventKind::CHAT, "Ann> x") > 50; });
        if (!pouring) {
            stop = true;
            flood.join();
        }
        ASSERT_TRUE(pouring);
        auto left = std::async(std::launch::async, [&] { players[1]->engine.CloseSession(); });
        if (left.wait_for(NETPLAY_WAIT) != std::future_status::ready) {
            std::fprintf(stderr, "leaving the session never returned\n");
            std::abort();  // the threads are stuck for good: end here rather than hang
        }
        stop = true;
        flood.join();
        EXPECT_TRUE(players[0]->Saw(Event(Ev::PLAYER_LEFT, players[1]->Id(), 1)));
        // The next attempt's three need the tables back: wait until the server has seen
        // this attempt's players go, or the last of them finds every table taken.
        players.clear();
        const auto deadline = std::chrono::steady_clock::now() + NETPLAY_WAIT;
        while (game.server.PlayerCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(game.server.PlayerCount(), 0);
    }
}

}  // namespace
