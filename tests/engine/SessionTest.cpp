// SPDX-License-Identifier: GPL-3.0-or-later
// What the server's messages do to the engine, and what the engine sends.
#include <cstring>
#include <ostream>

#include "EngineFixture.h"
#include "SpellCatalogue.h"

namespace {

// Feeds serialised server messages to the engine and checks both sides of the exchange: events and
// texts collected in the sink, requests, chats and snapshots collected in the link. Tests set up a
// session first, mostly through Connect, which gives us the id 55. A TABLE_TAKEN for that id then
// seats us, and START begins the round; without the seat START has no effect. Sink and link keep
// what they collected until a test clears it, so many expected sizes are running totals. Timed
// effects happen when the test advances the clock.
class SessionTest : public EngineTest {
protected:
    // A network client that has just connected, with the id 55.
    void Connect() {
        engine.SetNetworkSession(&link, "Ann");
        PlayerIdBytes id = BuildYourId(55);
        DeliverBytes(id.data(), id.size());
    }
    // With newcomer 1 the table number seats nobody: Ann is announced with table 0 and seat 0
    // still does not hold 55. With newcomer 0 the number is a seat already held, or -1 for a
    // player without one.
    void Info(int32_t id, const std::string& name, int32_t table, int32_t newcomer) {
        PlayerInfoBytes b = BuildPlayerInfo({id, name, table, newcomer});
        DeliverBytes(b.data(), b.size());
    }
    void Left(int32_t id) {
        PlayerIdBytes b = BuildPlayerLeft(id);
        DeliverBytes(b.data(), b.size());
    }
};

TEST_F(SessionTest, JoiningSeatsUsThroughTheTableCount) {
    Connect();
    Info(77, "Bob", 1, 0);  // already present, at table 1
    EXPECT_EQ(engine.SeatAt(1), 77);
    ASSERT_EQ(sink.OfType(GameEventType::SEAT_TAKEN).size(), 1u);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0].kind, TextEventKind::PLAYER_PRESENT);
    EXPECT_EQ(sink.texts[0].text, "Bob");
    EXPECT_EQ(engine.RosterName(77), "Bob");

    // Joining is a chain of replies: our own announcement triggers REQUEST_TABLE_COUNT, the count
    // triggers REQUEST_TABLE, and TABLE_TAKEN finally seats us. Each step is checked before the
    // next message goes in.
    Info(55, "Ann", 0, 1);  // ourselves announced, before any table
    ASSERT_EQ(link.OfKind(GameMessageKind::REQUEST_TABLE_COUNT).size(), 1u);
    EXPECT_EQ(link.OfKind(GameMessageKind::REQUEST_TABLE_COUNT)[0].a, -1);
    for (int t = 0; t < TABLE_COUNT; ++t) EXPECT_NE(engine.SeatAt(t), 55);

    Deliver(GameMessageKind::TABLE_COUNT, 0, 4);
    EXPECT_EQ(sink.OfType(GameEventType::TABLE_COUNT).at(0).Count(), 4);
    ASSERT_EQ(link.OfKind(GameMessageKind::REQUEST_TABLE).size(), 1u);

    // The numbers are player, table and number of tables; the last two reappear in the OWN_TABLE
    // event as Table() 2 and Count() 4.
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 2, 4);
    EXPECT_EQ(engine.OwnTable(), 2);
    auto own = sink.OfType(GameEventType::OWN_TABLE);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].a1, -1);
    EXPECT_EQ(own[0].Table(), 2);
    EXPECT_EQ(own[0].Count(), 4);

    // Seats outside the tables are refused.
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 16, 4);
    Info(88, "Cy", 40, 0);
    EXPECT_EQ(engine.OwnTable(), 2);

    // Another newcomer: joined, then present.
    sink.texts.clear();
    // Bob, who was already present, gave one text; a newcomer gives two, in this order.
    Info(99, "Dee", 0, 1);
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0].kind, TextEventKind::PLAYER_JOINED);
    EXPECT_EQ(sink.texts[1].kind, TextEventKind::PLAYER_PRESENT);
}

TEST_F(SessionTest, PlayersLeavingFreeTheirSeat) {
    Connect();
    Info(77, "Bob", 1, 0);
    Info(88, "Cy", -1, 0);
    Left(88);
    Left(77);
    Left(12345);  // never present: nothing
    // The event carries the seat held before it was freed, so Bob's says 1 while SeatAt(1) already
    // reads 0, the value of an empty seat. Cy had no seat and leaves with -1.
    auto left = sink.OfType(GameEventType::PLAYER_LEFT);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].PlayerId(), 88);
    EXPECT_EQ(left[0].Table(), -1);
    EXPECT_EQ(left[1].Table(), 1);
    EXPECT_EQ(engine.SeatAt(1), 0);
    EXPECT_EQ(engine.RosterName(77), "");
}

TEST_F(SessionTest, ChatComesFromTheRosterAndIsNotSentAlone) {
    Connect();
    Info(77, "Bob", 1, 0);
    sink.texts.clear();
    // Id 78 is not in the roster, so its line is dropped and two messages give one text. The name
    // shown comes from the roster, as the message carries just the id.
    for (int32_t sender : {77, 78}) {
        ChatBytes b = BuildChat({sender, "hello"});
        DeliverBytes(b.data(), b.size());
    }
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0].kind, TextEventKind::CHAT);
    EXPECT_EQ(sink.texts[0].text, "Bob> hello");

    // An overlong text is cut rather than refused: 300 characters go out as CHAT_TEXT_FIELD - 1.
    // An action that is not a chat action sends nothing, which leaves one chat in the link.
    engine.SendChat(PlayerAction::CHAT, std::string(300, 'x'));
    engine.SendChat(static_cast<PlayerAction>(15), "not chat");
    ASSERT_EQ(link.chats.size(), 1u);
    EXPECT_EQ(link.chats[0].text.size(), CHAT_TEXT_FIELD - 1);

    engine.SetSolo();
    engine.SendChat(PlayerAction::CHAT, "alone");
    EXPECT_EQ(link.chats.size(), 1u);
}

// The numbers a and b go into the OUT message as they are: a is the case, and b is the player it
// names when a is 0. The sender is kept apart because it may differ from b, as when 77 reports
// that 55 is out.
struct OutCase {
    const char* name;
    int32_t a, b, sender;
    std::vector<std::array<int32_t, 2>> events;  // event 23: case, player
    bool stillPlaying;
    bool wentOut = false;  // our table filled up (and we told the server) before the message
};
// The case as the test output names it.
void PrintTo(const OutCase& c, std::ostream* os) {
    *os << c.name;
}

class GameOverMessageTest : public SessionTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(GameOverMessageTest, RaisesTheCasesInOrder) {
    const OutCase& c = GetParam();
    Connect();
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 0, 2);
    Deliver(GameMessageKind::START);
    ASSERT_TRUE(engine.Playing());
    if (c.wentOut) {
        // Column 3 is filled up to row 3, so the three blocks dropped on it take rows 2, 1 and 0
        // and reach the top. The engine then reports OUT by itself, and clearing the sink leaves
        // the events of the server's message to be counted.
        FillColumn(3, 3, 0, 1);
        DropAt(3, 2, 4, 5);
        ASSERT_EQ(link.OfKind(GameMessageKind::OUT).size(), 1u);
        sink.Clear();
    }
    Deliver(GameMessageKind::OUT, c.sender, c.a, c.b);
    // One message can raise several events, so both their number and their order are compared.
    auto overs = sink.OfType(GameEventType::GAME_OVER);
    ASSERT_EQ(overs.size(), c.events.size());
    for (size_t i = 0; i < overs.size(); ++i) {
        EXPECT_EQ(overs[i].OverCase(), c.events[i][0]);
        EXPECT_EQ(overs[i].PlayerId(), c.events[i][1]);
    }
    EXPECT_EQ(engine.Playing(), c.stillPlaying);
}

// The same message, case 0 naming 55 and sent by 55, appears twice. After our table filled up it
// raises {0, 55} and then {2, 0}; while we still play it raises nothing and the game goes on. A
// win is likewise ignored once we are out.
INSTANTIATE_TEST_SUITE_P(
    Out, GameOverMessageTest,
    ::testing::Values(OutCase{"Winner", 3, 0, 77, {{3, 0}}, true},
                      OutCase{"OverForAll", 1, 0, 77, {{1, 0}}, false},
                      OutCase{"OtherPlayerOut", 0, 77, 77, {{0, 77}}, true},
                      OutCase{"WeAreOut", 0, 55, 55, {{0, 55}, {2, 0}}, false, true},
                      // A hostile host cannot tell us we lost or won when we did not.
                      OutCase{"OurLossByHearsay", 0, 55, 55, {}, true},
                      OutCase{"OurLossNamedByAnother", 0, 55, 77, {}, true},
                      OutCase{"WinAfterOurLoss", 3, 0, 77, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A win that arrives too early is held back, not lost: no second message is needed to raise it
// once the last opponent of the round is gone.
TEST_F(SessionTest, AWinWaitsUntilEveryOtherPlayerOfTheRoundIsOut) {
    Connect();
    Info(77, "Bob", 1, 0);
    Info(88, "Cy", 2, 0);
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 0, 3);
    Deliver(GameMessageKind::START);
    Info(99, "Dee", 3, 0);  // seated during the round: not in it
    // Counts over everything in the sink, which is not cleared during this test, so the expected
    // values are totals: 0, 0, 1 and still 1 at the end.
    auto wins = [&] {
        size_t n = 0;
        for (const auto& e : sink.OfType(GameEventType::GAME_OVER))
            n += e.OverCase() == Code(GameOverCase::WE_WON);
        return n;
    };
    Deliver(GameMessageKind::OUT, 77, Code(GameOverCase::WE_WON), 0);  // Bob and Cy still play
    EXPECT_EQ(wins(), 0u);
    Deliver(GameMessageKind::OUT, 77, Code(GameOverCase::PLAYER_LOST), 77);
    EXPECT_EQ(wins(), 0u);
    // Leaving counts as being out. Bob lost and Cy left, and Dee, seated after START, does not
    // hold the win back.
    Left(88);  // the last of them: the win heard before comes now
    EXPECT_EQ(wins(), 1u);
    Deliver(GameMessageKind::OUT, 99, Code(GameOverCase::WE_WON), 0);
    EXPECT_EQ(wins(), 1u);
}

// The name the server announces for our id, and the one the engine then shows for us.
struct OwnNameCase {
    const char* name;
    const char* announced;
    const char* shown;
};
void PrintTo(const OwnNameCase& c, std::ostream* os) { *os << c.name; }

class OwnNameTest : public SessionTest, public ::testing::WithParamInterface<OwnNameCase> {};

TEST_P(OwnNameTest, TheServerNamesUsOnlyByItsRules) {
    engine.SetNetworkSession(&link, " Annabelle Longname");
    PlayerIdBytes id = BuildYourId(55);
    DeliverBytes(id.data(), id.size());
    Info(55, GetParam().announced, 0, 1);
    EXPECT_EQ(sink.texts.back().text, GetParam().shown);
    // Told once: another id later does not make us somebody else.
    PlayerIdBytes other = BuildYourId(77);
    DeliverBytes(other.data(), other.size());
    EXPECT_EQ(engine.OwnPlayerId(), 55);
}

// The player asked for " Annabelle Longname". Its first 13 characters are " Annabelle Lo"; with
// the leading space dropped first they are "Annabelle Lon". Both are accepted, and so is a
// shortened name with a number in brackets, "Annabelle (2)", again 13 characters. Anything else
// falls back to "Annabelle Lon".
INSTANTIATE_TEST_SUITE_P(
    Names, OwnNameTest,
    ::testing::Values(OwnNameCase{"AsSent", " Annabelle Lo", " Annabelle Lo"},
                      OwnNameCase{"CutToTheField", "Annabelle Lon", "Annabelle Lon"},
                      OwnNameCase{"NumberedApart", "Annabelle (2)", "Annabelle (2)"},
                      OwnNameCase{"Renamed", "Mallory", "Annabelle Lon"},
                      OwnNameCase{"NotANumber", "Annabelle (x)", "Annabelle Lon"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, AHostsFloodsOfPlayersNamesAndSpellsAreBounded) {
    Connect();
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 0, 2);
    Info(77, "Bob", 1, 0);
    sink.Clear();
    // Players without end: the roster takes its share and lists nobody more.
    for (int32_t i = 0; i < 50000; ++i) Info(1000 + i, "p" + std::to_string(i), -1, 0);
    // Bob already holds one of the maxPlayers places, hence one text fewer than the limit.
    EXPECT_EQ(sink.texts.size(), CGameEngine::HostLimits{}.maxPlayers - 1);
    EXPECT_EQ(engine.RosterName(1000 + 50000 - 1), "");
    // Announced again under another name: nobody is renamed.
    Info(77, "Mallory", 1, 0);
    // The repeated announcement is still told on the screen, but under the name first stored for
    // the id.
    EXPECT_EQ(engine.RosterName(77), "Bob");
    EXPECT_EQ(sink.texts.back().text, "Bob");

    Deliver(GameMessageKind::START);
    sink.Clear();
    for (int i = 0; i < 10000; ++i)
        Deliver(GameMessageKind::CAST, 77, Code(SpellKind::ADD_FOUR_ROWS), 1);
    // The clock stands still during the 10000 casts, so they all fall within one second and just
    // its budget gets through. After 1000 ms another spell is accepted.
    const size_t budget = static_cast<size_t>(CGameEngine::HostLimits{}.spellsPerSecond);
    EXPECT_EQ(sink.OfType(GameEventType::SPELL_ON_US).size(), budget);
    Advance(1000);
    Deliver(GameMessageKind::APPLY_SPELL, 77, Code(SpellKind::ADD_ROW));
    EXPECT_EQ(sink.OfType(GameEventType::SPELL_ON_US).size(), budget + 1);
}

// What a hostile host sends to draw over the screen or to put words in our mouth.
TEST_F(SessionTest, AHostileHostCannotSeatUsOffTheLayoutOrSpeakForUs) {
    Connect();
    Info(55, "Ann", 0, 1);
    // A refused count must also stop the chain: no event and no REQUEST_TABLE. The valid count
    // that follows is still taken.
    Deliver(GameMessageKind::TABLE_COUNT, 0, 100000);  // no such layout
    EXPECT_TRUE(sink.OfType(GameEventType::TABLE_COUNT).empty());
    EXPECT_TRUE(link.OfKind(GameMessageKind::REQUEST_TABLE).empty());
    Deliver(GameMessageKind::TABLE_COUNT, 0, 4);
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 2, 4);
    ASSERT_EQ(engine.OwnTable(), 2);
    Info(77, "Bob", 1, 0);
    sink.Clear();

    // Tries every message that carries a table number: a seat for us, a seat for Bob, player info
    // and a snapshot. The snapshot has one byte for it, so 1000 arrives as 232 and -7 as 249, both
    // still beyond the 4 tables.
    for (int32_t table : {1000, -7, 200, 4, 15}) {  // 4 and up: beyond the 4 tables of this game
        Deliver(GameMessageKind::TABLE_TAKEN, 55, table, 4);
        Deliver(GameMessageKind::TABLE_TAKEN, 77, table, 4);
        Info(55, "Ann", table, 0);
        SnapshotMessage shot;
        shot.table = static_cast<uint8_t>(table);
        SnapshotBytes b = BuildSnapshot(shot);
        DeliverBytes(b.data(), b.size());
    }
    EXPECT_EQ(engine.OwnTable(), 2);
    EXPECT_EQ(engine.SeatAt(1), 77);
    EXPECT_TRUE(sink.OfType(GameEventType::OWN_TABLE).empty());
    EXPECT_TRUE(sink.OfType(GameEventType::SEAT_TAKEN).empty());
    EXPECT_TRUE(sink.snapshots.empty());

    Left(55);  // "Ann has left the game", about ourselves
    EXPECT_TRUE(sink.OfType(GameEventType::PLAYER_LEFT).empty());
    EXPECT_EQ(engine.RosterName(55), "Ann");
}

TEST_F(SessionTest, NamesAndChatAreCleanedOnArrival) {
    Connect();
    // The escape character is removed and the line break becomes a space; the printable rest of
    // the sequence, "[2J", stays.
    Info(77, "B\x1b[2Jo\nb", 1, 0);
    EXPECT_EQ(engine.RosterName(77), "B[2Jo b");
    sink.texts.clear();
    // Filled by hand to get a text without a terminator: the type is in byte 0, the sender starts
    // at byte 4 and the text at byte 8. Reading has to stop at the field's size, not at a NUL.
    ChatBytes line{};
    line[0] = Code(MessageType::CHAT);
    line[4] = 77;
    std::fill(line.begin() + 8, line.end(), 'w');  // 150 bytes and no NUL
    DeliverBytes(line.data(), line.size());
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0].text, "B[2Jo b> " + std::string(CHAT_TEXT_FIELD - 1, 'w'));
}

TEST_F(SessionTest, StopLostConnectionAndNoTableLeaveTheGame) {
    Connect();
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 0, 2);
    Deliver(GameMessageKind::START);
    Deliver(GameMessageKind::STOP);
    EXPECT_FALSE(engine.Playing());
    EXPECT_EQ(sink.OfType(GameEventType::CONNECTION_OVER).size(), 1u);

    Deliver(GameMessageKind::START);
    engine.OnConnectionLost();
    EXPECT_FALSE(engine.Playing());
    EXPECT_EQ(sink.OfType(GameEventType::CONNECTION_OVER).size(), 2u);

    // No free table: the notice at once, the end one second later, without holding us.
    Deliver(GameMessageKind::NO_TABLE);
    ASSERT_FALSE(sink.texts.empty());
    EXPECT_EQ(sink.texts.back().kind, TextEventKind::NO_TABLE);
    EXPECT_EQ(sink.texts.back().text, "Maximum player reach");
    // The delayed end depends on the clock: after 999 ms the total is still 2, and the next
    // millisecond makes it 3.
    Advance(999);
    EXPECT_EQ(sink.OfType(GameEventType::CONNECTION_OVER).size(), 2u);
    Advance(1);
    EXPECT_EQ(sink.OfType(GameEventType::CONNECTION_OVER).size(), 3u);
}

// A seat lost for good after a broken link: what never got there is said, and a spell
// that reached nobody is back on the pile.
TEST_F(SessionTest, WhatNeverArrivedIsToldAndItsSpellGivenBack) {
    Connect();
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 0, 2);
    Deliver(GameMessageKind::START);
    sink.texts.clear();
    const ChatBytes line = BuildChat({0, "are you there?"});
    const GameBytes cast = BuildGame({0, GameMessageKind::CAST, 12, TARGET_AUTO, 1, 0, 0});
    const GameBytes request = BuildGame({0, GameMessageKind::REQUEST_PIECE, 0, 0, 0, 0, 0});
    const GameBytes unknownSpell = BuildGame({0, GameMessageKind::CAST, 999, TARGET_AUTO, 1, 0, 0});
    // Five messages come back and two are told. The piece request, the cast of unknown spell 999
    // and the three-byte fragment are passed over, and 999 must not land on the pile either.
    engine.OnUndelivered({{line.begin(), line.end()}, {cast.begin(), cast.end()},
                          {request.begin(), request.end()}, {unknownSpell.begin(), unknownSpell.end()},
                          {1, 2, 3}});
    engine.OnConnectionLost();
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0].text, "Not delivered: are you there?");
    EXPECT_EQ(sink.texts[1].text, "Not delivered: Lunar gravity (back in your spells)");
    EXPECT_EQ(engine.SpellPile(), std::vector<int32_t>{12});
}

TEST_F(SessionTest, StartWithoutATableIsIgnored) {
    Connect();
    Deliver(GameMessageKind::START);
    EXPECT_FALSE(engine.Playing());
    EXPECT_TRUE(link.OfKind(GameMessageKind::REQUEST_PIECE).empty());
    // A first piece for another table does not start ours.
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 1, 2);
    Deliver(GameMessageKind::START);
    // The last number is the table the piece is for: -1 is not ours, 1 is. In a network game START
    // alone leaves no active piece.
    Deliver(GameMessageKind::FIRST_PIECE, 0, 1, 2, 3, -1);
    EXPECT_FALSE(engine.PieceActive());
    Deliver(GameMessageKind::FIRST_PIECE, 0, 1, 2, 3, 1);
    EXPECT_TRUE(engine.PieceActive());
}

TEST_F(SessionTest, SnapshotsGoOutPackedAndOthersReachTheScreen) {
    Connect();
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 2, 3);
    Deliver(GameMessageKind::START);
    Deliver(GameMessageKind::FIRST_PIECE, 0, 1, 2, 3, 2);
    engine.PlaceBlock(0, 14, 1);
    engine.PlaceBlock(6, 14, 13);  // spell kind 13 travels as its colour, 6
    Advance(1500);
    ASSERT_EQ(link.snapshots.size(), 1u);
    const SnapshotMessage& s = link.snapshots[0];
    EXPECT_EQ(s.table, 2);
    // An empty row packs to all ones, and an empty cell unpacks to 0xFF.
    EXPECT_EQ(s.rowHigh[0], 0xFFFFFFFFu);
    uint8_t bottom[7];
    CGameEngine::UnpackRow(s.rowHigh[14], s.rowLow[14], bottom);
    EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 7),
              (std::vector<uint8_t>{1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 6}));

    // Our own snapshot comes back and is ignored; another table's reaches the screen.
    SnapshotBytes own = BuildSnapshot(s);
    DeliverBytes(own.data(), own.size());
    EXPECT_TRUE(sink.snapshots.empty());
    SnapshotMessage other = s;
    other.table = 5;
    SnapshotBytes theirs = BuildSnapshot(other);
    DeliverBytes(theirs.data(), theirs.size());
    ASSERT_EQ(sink.snapshots.size(), 1u);
    EXPECT_EQ(sink.snapshots[0].table, 5);
    // Cells are stored column by column with 15 rows each, so column 6, row 14 is at 6 * 15 + 14 =
    // 104.
    EXPECT_EQ(sink.snapshots[0].cells[0 * 15 + 14], 1);
    EXPECT_EQ(sink.snapshots[0].cells[6 * 15 + 14], 6);
    EXPECT_EQ(sink.snapshots[0].cells[3 * 15 + 14], 0xFF);
    other.table = 200;  // no such table
    SnapshotBytes bad = BuildSnapshot(other);
    DeliverBytes(bad.data(), bad.size());
    EXPECT_EQ(sink.snapshots.size(), 1u);
}

TEST_F(SessionTest, ShortUnknownAndUnlistedMessagesChangeNothing) {
    Connect();
    // Several kinds of unusable input go in one after another: a truncated message, an unknown
    // type byte, no data at all, an unknown kind and a seat of -1. None may raise an event.
    GameBytes start = BuildGame({0, GameMessageKind::START});
    DeliverBytes(start.data(), start.size() - 1);  // one byte short
    uint8_t unknown[40] = {7};
    DeliverBytes(unknown, sizeof unknown);
    DeliverBytes(nullptr, 0);
    Deliver(static_cast<GameMessageKind>(99));
    Deliver(GameMessageKind::TABLE_TAKEN, 55, -1, 2);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(engine.OwnTable(), -1);
}

TEST_F(SessionTest, CloseSessionStopsTheGameAndEmptiesTheRoster) {
    bool closed = false;
    engine.SetNetworkSession(&link, "Ann", [&] { closed = true; });
    // No id was delivered in this test, so the seat is addressed to player 0 instead of 55.
    Deliver(GameMessageKind::TABLE_TAKEN, 0, 0, 2);
    Info(77, "Bob", 1, 0);
    Deliver(GameMessageKind::START);
    engine.CloseSession();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(engine.Playing());
    EXPECT_EQ(engine.RosterName(77), "");
    // Taken after closing, so that anything sent while closing does not count against the key
    // press.
    size_t sent = link.games.size();
    engine.KeyAction(PlayerAction::TAKE_TABLE, 0);  // no link any more
    EXPECT_EQ(link.games.size(), sent);
    EXPECT_EQ(engine.PlayerName(), "Ann");
}

TEST_F(SessionTest, RelayedCastsApplyOnlyAtTheTableTheyName) {
    Connect();
    Info(55, "Ann", -1, 1);
    Deliver(GameMessageKind::TABLE_TAKEN, 55, 2, 4);
    Deliver(GameMessageKind::START);
    // Targets are table numbers counted from 1, so our table 2 is number 3. Target 2 would match
    // if the index were compared directly, and 0 and 16 try the ends of the range.
    for (int32_t target : {0, 2, 4, 16}) Deliver(GameMessageKind::CAST, 77, 21, target);
    EXPECT_TRUE(sink.OfType(GameEventType::SCREEN_EFFECT).empty());
    Deliver(GameMessageKind::CAST, 77, 21, 3);  // table number 3 is our table 2
    EXPECT_EQ(sink.OfType(GameEventType::SCREEN_EFFECT).size(), 1u);
    // Only the aimed cast at a seated table is told (to the screen, as an announcement is);
    // then the announcement of somebody's automatic cast.
    Deliver(GameMessageKind::CAST, 77, 99, 3);  // no spell kind
    Deliver(GameMessageKind::SPELL_CAST, 77, 10, 88, 77);
    auto cast = sink.OfType(GameEventType::SPELL_CAST);
    // One event comes from the cast at table 3, its target turned into the player seated there,
    // 55. The other is the announcement, which names player 88 directly. Casts at the other tables
    // and kind 99 add none.
    ASSERT_EQ(cast.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>({cast[0].Spell(), cast[0].Target(), cast[0].Caster()}),
              std::vector<int32_t>({21, 55, 77}));
    EXPECT_EQ(std::vector<int32_t>({cast[1].Spell(), cast[1].Target(), cast[1].Caster()}),
              std::vector<int32_t>({10, 88, 77}));
}

}  // namespace
