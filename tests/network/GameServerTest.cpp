// SPDX-License-Identifier: GPL-3.0-or-later
// The game server against a fake transport carrying several players.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CGameServer.h"
#include "CRandom.h"
#include "SpellCatalogue.h"

namespace {

constexpr int32_t ALL = -1;  // addressee of a broadcast in the record
// The ids are far from the table indexes, so a mix-up of id, index and table number changes the
// recorded text.
constexpr int32_t ANN = 101, BOB = 202, CYD = 303, DEE = 404;

struct Sent {
    int32_t to;
    std::vector<uint8_t> bytes;
    SendPriority priority;
};

class FakeTransport : public IServerTransport {
public:
    explicit FakeTransport(bool* destroyed = nullptr) : destroyed(destroyed) {}
    ~FakeTransport() override {
        if (destroyed) *destroyed = true;
    }
    void SendTo(int32_t id, const uint8_t* d, size_t n, SendPriority p) override {
        sent.push_back({id, std::vector<uint8_t>(d, d + n), p});
    }
    void SendToAll(const uint8_t* d, size_t n, SendPriority p) override {
        sent.push_back({ALL, std::vector<uint8_t>(d, d + n), p});
    }
    void Disconnect(int32_t id) override { disconnected.push_back(id); }
    std::string PeerAddress(int32_t id) const override {
        auto it = addresses.find(id);
        return it == addresses.end() ? "" : it->second;
    }
    std::vector<Sent> sent;
    std::map<int32_t, std::string> addresses;
    std::vector<int32_t> disconnected;
    bool* destroyed;
};

class FakeSettings : public ISettings {
public:
    std::string GetString(const std::string& n, const std::string& f) const override {
        auto it = strings.find(n);
        return it == strings.end() ? f : it->second;
    }
    int32_t GetInt(const std::string& n, int32_t f) const override {
        auto it = ints.find(n);
        return it == ints.end() ? f : it->second;
    }
    void SetString(const std::string& n, const std::string& v) override { strings[n] = v; }
    void SetInt(const std::string& n, int32_t v) override { ints[n] = v; }
    std::map<std::string, std::string> strings;
    std::map<std::string, int32_t> ints;
};

struct Report {
    std::string name;
    int32_t tables, port, players;
    bool operator==(const Report& o) const {
        return name == o.name && tables == o.tables && port == o.port && players == o.players;
    }
};

class FakeReporter : public IGameReporter {
public:
    void ReportGame(const GameReport& r) override {
        reports.push_back({r.name, r.tables, r.port, r.players});
    }
    void UpdatePlayers(int32_t port, int32_t players, int32_t) override {
        updates.push_back({port, players});
    }
    void Withdraw(int32_t port) override { withdrawn.push_back(port); }
    std::vector<Report> reports;
    std::vector<std::pair<int32_t, int32_t>> updates;  // port, players
    std::vector<int32_t> withdrawn;
};

// A game message as the server sent it, with its addressee.
struct Out {
    int32_t to;
    GameMessage m;
    SendPriority priority;
};

std::string Describe(const Out& o) {
    return "to " + std::to_string(o.to) + " kind " + std::to_string(Code(o.m.kind)) + " sender " +
           std::to_string(o.m.sender) + " a " + std::to_string(o.m.a) + " b " +
           std::to_string(o.m.b) + " c " + std::to_string(o.m.c) + " d " + std::to_string(o.m.d);
}

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.AttachTransport(&net);
        server.SetCloseWait([this](uint32_t ms) { waits.push_back(ms); });
        server.SetClock([this] { return nowMs; });
        // The routing tests cast spells no deal gave; the deal has tests of its own.
        ServerLimits undealt;
        undealt.earnedCastsOnly = false;
        server.SetLimits(undealt);
    }

    // The name, solo flag, port, table count and settings go in that order. Messages sent while
    // hosting are cleared, so a test starts from an empty record.
    void Host(int32_t tables) {
        ASSERT_EQ(server.HostGame("Friday", false, 0, tables, &settings), 0);
        net.sent.clear();
    }

    void Game(int32_t from, GameMessageKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0,
              int32_t senderField = 0) {
        const GameBytes bytes = BuildGame(GameMessage{senderField, kind, a, b, c, 0, 0});
        server.OnReceive(from, bytes.data(), bytes.size());
    }

    // Arrives, asks for the table count and a table, as a client does.
    void Join(int32_t id, const std::string& name) {
        server.OnPlayerArrived(id, name);
        Game(id, GameMessageKind::REQUEST_TABLE_COUNT, -1);
        Game(id, GameMessageKind::REQUEST_TABLE, -1);
    }

    std::vector<Out> Games() {
        std::vector<Out> out;
        for (const Sent& s : net.sent) {
            GameMessage m;
            // Told to every newcomer; the tests of the deal look for it themselves.
            if (ParseGame(s.bytes.data(), s.bytes.size(), m) && m.kind != GameMessageKind::DEALS_SPELL_PIECES)
                out.push_back({s.to, m, s.priority});
        }
        return out;
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const Out& o : Games()) lines.push_back(Describe(o));
        return lines;
    }

    CRandom random{7};
    FakeReporter reporter;
    CGameServer server{random, &reporter};
    FakeTransport net;
    FakeSettings settings;
    std::vector<uint32_t> waits;
    uint64_t nowMs = 1000;
};

TEST_F(GameServerTest, NewcomerHearsItsIdThenThePresentPlayersInArrivalOrderThenItself) {
    Host(4);
    Join(ANN, "Ann");
    server.OnPlayerArrived(BOB, "Bob");  // present, but without a table
    net.sent.clear();

    server.OnPlayerArrived(CYD, "Cydonia-the-long-name");

    ASSERT_EQ(net.sent.size(), 5u);
    PlayerIdMessage id;
    ASSERT_TRUE(ParseYourId(net.sent[0].bytes.data(), net.sent[0].bytes.size(), id));
    EXPECT_EQ(net.sent[0].to, CYD);
    EXPECT_EQ(id.playerId, CYD);

    struct Expected {
        int32_t to, id;
        std::string name;
        int32_t table, newcomer;
    } expected[] = {{CYD, ANN, "Ann", 0, 0}, {CYD, BOB, "Bob", -1, 0}, {ALL, CYD, "Cydonia-the-l", 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        const Sent& s = net.sent[i + 1];
        PlayerInfoMessage info;
        ASSERT_TRUE(ParsePlayerInfo(s.bytes.data(), s.bytes.size(), info)) << i;
        EXPECT_EQ(s.to, expected[i].to) << i;
        EXPECT_EQ(info.playerId, expected[i].id) << i;
        EXPECT_EQ(info.name, expected[i].name) << i;
        EXPECT_EQ(info.table, expected[i].table) << i;
        EXPECT_EQ(info.newcomer, expected[i].newcomer) << i;
    }
    GameMessage deal;
    ASSERT_TRUE(ParseGame(net.sent[4].bytes.data(), net.sent[4].bytes.size(), deal));
    EXPECT_EQ(net.sent[4].to, CYD);
    EXPECT_EQ(deal.kind, GameMessageKind::DEALS_SPELL_PIECES);
    EXPECT_EQ(server.PlayerCount(), 3);
}

TEST_F(GameServerTest, SeatsGoLowestFirstUntilTheTablesRunOutAndADepartureFreesOne) {
    Host(2);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    const std::vector<std::string> seating = {
        "to 101 kind 18 sender 0 a 2 b 0 c 0 d 0",    // GameMessageKind::TABLE_COUNT
        "to -1 kind 6 sender 101 a 0 b 2 c 0 d 0",    // GameMessageKind::TABLE_TAKEN table 0
        "to 202 kind 18 sender 0 a 2 b 0 c 0 d 0",
        "to -1 kind 6 sender 202 a 1 b 2 c 0 d 0",
        "to 303 kind 18 sender 0 a 2 b 0 c 0 d 0",
        "to 303 kind 16 sender 0 a 0 b 0 c 0 d 0",    // GameMessageKind::NO_TABLE
    };
    EXPECT_EQ(Lines(), seating);
    EXPECT_EQ(server.SeatAt(0), ANN);
    EXPECT_EQ(server.SeatAt(1), BOB);

    net.sent.clear();
    server.OnPlayerLeft(ANN);
    ASSERT_EQ(net.sent.size(), 1u);
    PlayerIdMessage left;
    ASSERT_TRUE(ParsePlayerLeft(net.sent[0].bytes.data(), net.sent[0].bytes.size(), left));
    EXPECT_EQ(net.sent[0].to, ALL);
    EXPECT_EQ(left.playerId, ANN);
    EXPECT_EQ(server.SeatAt(0), 0);

    net.sent.clear();
    Game(DEE, GameMessageKind::REQUEST_TABLE);  // not arrived: ignored
    server.OnPlayerArrived(DEE, "Dee");
    net.sent.clear();
    Game(DEE, GameMessageKind::REQUEST_TABLE);
    EXPECT_EQ(Lines(), std::vector<std::string>{"to -1 kind 6 sender 404 a 0 b 2 c 0 d 0"});

    // Messages of a player who left are ignored like those of a stranger.
    net.sent.clear();
    Game(ANN, GameMessageKind::REQUEST_TABLE_COUNT);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(GameServerTest, ASeatedPlayerAskingAgainKeepsItsOneSeatAndOnlyItHearsOfIt) {
    Host(3);
    Join(ANN, "Ann");
    net.sent.clear();
    Game(ANN, GameMessageKind::REQUEST_TABLE, 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"to 101 kind 6 sender 101 a 0 b 3 c 0 d 0"});
    EXPECT_EQ(server.SeatAt(1), 0);
}

TEST_F(GameServerTest, OutSequencesEndTheRoundWhenFewerThanTwoRemain) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    server.StartRound();
    net.sent.clear();

    Game(ANN, GameMessageKind::OUT);
    EXPECT_EQ(Lines(), std::vector<std::string>{"to -1 kind 11 sender 101 a 0 b 101 c 0 d 0"});
    EXPECT_EQ(Games()[0].priority, SendPriority::Low);

    net.sent.clear();
    Game(BOB, GameMessageKind::OUT);
    const std::vector<std::string> end = {
        "to -1 kind 11 sender 202 a 0 b 202 c 0 d 0",
        "to -1 kind 11 sender 202 a 1 b 0 c 0 d 0",
        "to 303 kind 11 sender 202 a 3 b 0 c 0 d 0",
        // Then how it ended, to each with its own place: Cyd won at table 2, Bob came
        // second, Ann third, of three.
        "to 101 kind 42 sender 303 a 2 b 3 c 3 d 0",
        "to 202 kind 42 sender 303 a 2 b 2 c 3 d 0",
        "to 303 kind 42 sender 303 a 2 b 1 c 3 d 0",
    };
    EXPECT_EQ(Lines(), end);
    for (size_t i = 1; i < end.size(); ++i) EXPECT_EQ(Games()[i].priority, SendPriority::High);
    EXPECT_TRUE(server.IsOut(0));
    EXPECT_FALSE(server.IsOut(2));

    // A player without a table has no round to go out of.
    server.OnPlayerArrived(DEE, "Dee");
    server.StartRound();
    net.sent.clear();
    Game(DEE, GameMessageKind::OUT);
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(server.IsOut(0));

    // Cut short: nobody won and nobody has a place but those already out; Dee, without a
    // table, has none either.
    Game(CYD, GameMessageKind::OUT);
    net.sent.clear();
    server.EndRound();
    const std::vector<std::string> cut = {
        "to -1 kind 11 sender 0 a 1 b 0 c 0 d 0",
        "to 101 kind 42 sender 0 a -1 b 0 c 3 d 0",
        "to 202 kind 42 sender 0 a -1 b 0 c 3 d 0",
        "to 303 kind 42 sender 0 a -1 b 3 c 3 d 0",
        "to 404 kind 42 sender 0 a -1 b 0 c 3 d 0",
    };
    EXPECT_EQ(Lines(), cut);
}

// One round state machine: the game ends its rounds, the room only steps through its
// countdown and pause, each step from the phase before it.
TEST_F(GameServerTest, TheRoundGoesThroughItsPhasesAndKeepsItsWinnersName) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    EXPECT_EQ(server.Round(), RoundPhase::Waiting);
    EXPECT_FALSE(server.BeginPause() || server.EndPause() || server.CancelCountdown());
    EXPECT_TRUE(server.BeginCountdown());
    EXPECT_FALSE(server.BeginCountdown());
    EXPECT_TRUE(server.CancelCountdown());
    EXPECT_TRUE(server.BeginCountdown());
    server.StartRound();
    EXPECT_EQ(server.Round(), RoundPhase::Running);
    EXPECT_FALSE(server.BeginPause()) << "a running round is the game's to end";

    // Bob's loss ends it; Ann wins, and her name stays with the round after she leaves.
    Game(BOB, GameMessageKind::OUT);
    EXPECT_EQ(server.Round(), RoundPhase::Over);
    // Her own table overflowing afterwards ends no second round.
    EXPECT_TRUE(server.BeginPause());
    Game(ANN, GameMessageKind::OUT);
    EXPECT_EQ(server.Round(), RoundPhase::Pause);
    server.OnPlayerLeft(ANN);
    EXPECT_EQ(server.RoundWinnerName(), "Ann");
    EXPECT_TRUE(server.EndPause());
    EXPECT_EQ(server.Round(), RoundPhase::Waiting);

    // Ended at once by its owner: no winner.
    server.StartRound();
    server.EndRound();
    EXPECT_EQ(server.Round(), RoundPhase::Over);
    EXPECT_EQ(server.RoundWinnerName(), "");
}

TEST_F(GameServerTest, SoloOutHasNoWinner) {
    server.HostGame("", true, 0, 1, &settings);
    Game(SOLO_PLAYER_ID, GameMessageKind::TAKE_TABLE, 0);
    net.sent.clear();
    Game(SOLO_PLAYER_ID, GameMessageKind::OUT);
    const std::vector<std::string> end = {
        "to -1 kind 11 sender 10 a 0 b 10 c 0 d 0",
        "to -1 kind 11 sender 10 a 1 b 0 c 0 d 0",
    };
    EXPECT_EQ(Lines(), end);
}

TEST_F(GameServerTest, FirstPieceIsThreeColoursFromTheSharedGeneratorAndNamesTheTable) {
    Host(2);
    Join(ANN, "Ann");
    server.OnPlayerArrived(BOB, "Bob");
    net.sent.clear();
    CRandom replay{0};
    random.Seed(99);
    replay.Seed(99);
    Game(ANN, GameMessageKind::REQUEST_PIECE, 0);
    Game(BOB, GameMessageKind::REQUEST_PIECE, -1);
    const std::vector<Out> out = Games();
    ASSERT_EQ(out.size(), 2u);
    for (const Out& o : out) {
        EXPECT_EQ(o.m.kind, GameMessageKind::FIRST_PIECE);
        EXPECT_EQ(o.m.sender, 0);
        EXPECT_EQ(o.m.a, replay.RandRange(0, 7));
        EXPECT_EQ(o.m.b, replay.RandRange(0, 7));
        EXPECT_EQ(o.m.c, replay.RandRange(0, 7));
    }
    EXPECT_EQ(out[0].to, ANN);
    EXPECT_EQ(out[0].m.d, 0);
    EXPECT_EQ(out[1].to, BOB);
    EXPECT_EQ(out[1].m.d, -1);  // no table: matches no client
}

TEST_F(GameServerTest, CastsAreRelayedOrAimedByTheServer) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    server.StartRound();
    net.sent.clear();

    Game(ANN, GameMessageKind::CAST, 9, 2);  // at table number 2
    Game(ANN, GameMessageKind::CAST, 9, 0);  // table number 0: reaches everyone, applied by nobody
    Game(ANN, GameMessageKind::CAST, 12, TARGET_AUTO, 1);
    Game(ANN, GameMessageKind::CAST, 8, TARGET_AUTO, 0);
    Game(ANN, GameMessageKind::CAST, 7, TARGET_AUTO,
         1);  // an attack marked for the caster: an opponent's
    const std::vector<std::string> casts = {
        "to 202 kind 12 sender 101 a 9 b 2 c 0 d 0",     // the owner of table 2 first,
        "to 101 kind 12 sender 101 a 9 b 2 c 0 d 0",     // then everyone else
        "to -1 kind 12 sender 101 a 9 b 0 c 0 d 0",
        "to 101 kind 19 sender 101 a 12 b 1 c 0 d 0",    // defensive: the caster's number
        "to -1 kind 20 sender 101 a 12 b 101 c 101 d 0",
        "to 202 kind 19 sender 101 a 8 b 1 c 0 d 0",     // offensive: the target's index
        "to -1 kind 20 sender 101 a 8 b 202 c 101 d 0",
        "to 202 kind 19 sender 101 a 7 b 1 c 0 d 0",
        "to -1 kind 20 sender 101 a 7 b 202 c 101 d 0",
    };
    EXPECT_EQ(Lines(), casts);
    const std::vector<Out> out = Games();
    EXPECT_EQ(out[4].priority, SendPriority::Low);
    EXPECT_EQ(out[5].priority, SendPriority::High);
}

TEST_F(GameServerTest, OffensiveAutoCastWithoutATargetIsDropped) {
    struct Case {
        const char* what;
        bool bobSeated, bobOut;
    } cases[] = {{"alone at the tables", false, false}, {"the only other player is out", true, true}};
    for (const Case& c : cases) {
        Host(3);
        Join(ANN, "Ann");
        if (c.bobSeated) Join(BOB, "Bob");
        server.StartRound();
        if (c.bobOut)
            Game(BOB, GameMessageKind::OUT);
        net.sent.clear();
        Game(ANN, GameMessageKind::CAST, 8, TARGET_AUTO, 0);
        EXPECT_TRUE(net.sent.empty()) << c.what;
    }
}

TEST_F(GameServerTest, APlayerSeatedDuringARoundIsNoTargetUntilTheNextRound) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    server.StartRound();
    Join(CYD, "Cyd");  // watches this round
    net.sent.clear();
    std::set<int32_t> hit;
    for (int i = 0; i < 20; ++i) Game(ANN, GameMessageKind::CAST, 8, TARGET_AUTO, 0);
    for (const Out& o : Games())
        if (o.m.kind == GameMessageKind::APPLY_SPELL)
            hit.insert(o.to);
    EXPECT_EQ(hit, std::set<int32_t>{BOB});

    server.StartRound();
    nowMs += 10000;
    net.sent.clear();
    hit.clear();
    for (int i = 0; i < 20; ++i) Game(ANN, GameMessageKind::CAST, 8, TARGET_AUTO, 0);
    for (const Out& o : Games())
        if (o.m.kind == GameMessageKind::APPLY_SPELL)
            hit.insert(o.to);
    EXPECT_EQ(hit, (std::set<int32_t>{BOB, CYD}));
}

TEST_F(GameServerTest, SpoofingAttemptsAreRefused) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    server.StartRound();
    net.sent.clear();

    // A sender field naming somebody else: the server writes the transport's id.
    Game(BOB, GameMessageKind::CAST, 9, 1, 0, /*senderField=*/ANN);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"to 101 kind 12 sender 202 a 9 b 1 c 0 d 0",
                                                 "to 202 kind 12 sender 202 a 9 b 1 c 0 d 0"}));

    // Sitting down on another player's table.
    net.sent.clear();
    Game(BOB, GameMessageKind::TAKE_TABLE, 0);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(server.SeatAt(0), ANN);

    // A picture of somebody else's table is not passed on; one of the own table is, unchanged.
    SnapshotMessage snap;
    snap.table = 0;
    snap.rowHigh[3] = 0x0886429B;
    snap.rowLow[3] = 7;
    const SnapshotBytes forged = BuildSnapshot(snap);
    server.OnReceive(BOB, forged.data(), forged.size());
    EXPECT_TRUE(net.sent.empty());
    snap.table = 1;
    const SnapshotBytes own = BuildSnapshot(snap);
    server.OnReceive(BOB, own.data(), own.size());
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].to, ALL);
    EXPECT_EQ(net.sent[0].bytes, std::vector<uint8_t>(own.begin(), own.end()));

    // A stranger, our own announcements coming back and short messages change nothing.
    net.sent.clear();
    Game(CYD, GameMessageKind::REQUEST_TABLE);
    const PlayerIdBytes yourId = BuildYourId(ANN);
    server.OnReceive(ANN, yourId.data(), yourId.size());
    GameMessage m;
    m.kind = GameMessageKind::REQUEST_TABLE_COUNT;
    const GameBytes g = BuildGame(m);
    server.OnReceive(ANN, g.data(), g.size() - 1);
    server.OnReceive(ANN, nullptr, 0);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(GameServerTest, ChatIsRelayedWithTheSendersIdAndStaysInItsField) {
    Host(2);
    Join(ANN, "Ann");
    net.sent.clear();
    ChatBytes chat{};
    chat[0] = Code(MessageType::CHAT);
    chat[4] = 0x55;  // a forged sender
    std::fill(chat.begin() + 8, chat.end(), 'x');  // no NUL inside the field
    server.OnReceive(ANN, chat.data(), chat.size());
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].to, ALL);
    EXPECT_EQ(net.sent[0].priority, SendPriority::High);
    ChatMessage out;
    ASSERT_TRUE(ParseChat(net.sent[0].bytes.data(), net.sent[0].bytes.size(), out));
    EXPECT_EQ(out.sender, ANN);
    EXPECT_EQ(out.text, std::string(CHAT_TEXT_FIELD - 1, 'x'));
    EXPECT_EQ(net.sent[0].bytes.back(), 0);

    server.HostGame("", true, 0, 1, &settings);
    net.sent.clear();
    server.OnReceive(SOLO_PLAYER_ID, chat.data(), chat.size());
    EXPECT_TRUE(net.sent.empty());
}

// A hostile client sends as fast as its link allows; the others must not notice.
TEST_F(GameServerTest, CastsBeyondWhatAnEngineCanReachAreDropped) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    server.StartRound();
    // Each cast that goes through reaches Bob as GameMessageKind::CAST (aimed at his table) or somebody
    // as GameMessageKind::APPLY_SPELL (aimed by the server).
    const auto castsThrough = [&] {
        size_t n = 0;
        for (const Out& o : Games())
            n += (o.to == BOB && o.m.kind == GameMessageKind::CAST) ||
                 o.m.kind == GameMessageKind::APPLY_SPELL;
        return n;
    };
    // 20,000 casts at one moment: the burst goes through, the rest is dropped.
    net.sent.clear();
    for (int i = 0; i < 10000; ++i) Game(ANN, GameMessageKind::CAST, 7, 2);
    for (int i = 0; i < 10000; ++i) Game(ANN, GameMessageKind::CAST, 22, TARGET_AUTO, 0);
    EXPECT_EQ(castsThrough(), static_cast<size_t>(ServerLimits{}.castBurst));
    // A player casting at the fastest an engine can keep up is never cut short, and the
    // others' budgets are their own.
    net.sent.clear();
    for (int i = 0; i < 100; ++i) {
        nowMs += 36;
        Game(ANN, GameMessageKind::CAST, 7, 2);
        Game(BOB, GameMessageKind::CAST, 8, 2);
    }
    size_t fromAnn = 0, fromBob = 0;
    for (const Out& o : Games())
        if (o.to == BOB && o.m.kind == GameMessageKind::CAST)
            (o.m.sender == ANN ? fromAnn : fromBob) += 1;
    EXPECT_EQ(fromAnn, 100u);
    EXPECT_EQ(fromBob, 100u);
}

TEST_F(GameServerTest, ChatBeyondFiveLinesInFiveSecondsIsDroppedAndTheWriterToldOnce) {
    ServerLimits limits;
    limits.chatLines = 5;
    limits.chatWindowMs = 5000;
    server.SetLimits(limits);
    Host(2);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    const ChatBytes line = BuildChat(ChatMessage{0, "hello"});
    const auto relayed = [&] {
        size_t n = 0;
        for (const Sent& s : net.sent)
            n += s.to == ALL &&
                 ValidMessageType(s.bytes.data(), s.bytes.size()) == MessageType::CHAT;
        return n;
    };
    const auto refusals = [&](int32_t to) {
        size_t n = 0;
        for (const Out& o : Games()) n += o.to == to && o.m.kind == GameMessageKind::CHAT_REFUSED;
        return n;
    };
    net.sent.clear();
    for (int i = 0; i < 4200; ++i) server.OnReceive(ANN, line.data(), line.size());
    server.OnReceive(BOB, line.data(), line.size());  // Bob's own lines still go out
    EXPECT_EQ(relayed(), 6u);
    EXPECT_EQ(refusals(ANN), 1u);
    EXPECT_EQ(refusals(BOB), 0u);

    // A second later one more line may go; a new flood is told once more.
    nowMs += 1000;
    net.sent.clear();
    for (int i = 0; i < 100; ++i) server.OnReceive(ANN, line.data(), line.size());
    EXPECT_EQ(relayed(), 1u);
    EXPECT_EQ(refusals(ANN), 1u);
}

TEST_F(GameServerTest, RoundsAreAnnouncedAndReportedOnlyWhenSubmitIsOn) {
    settings.SetInt("submit", 1);
    ASSERT_EQ(server.HostGame("Friday & co", false, 0, 4, &settings), 0);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Game(ANN, GameMessageKind::OUT);
    net.sent.clear();
    server.StartRound();
    EXPECT_FALSE(server.IsOut(0));
    Game(ANN, GameMessageKind::OUT);
    server.StartRound();
    EXPECT_FALSE(server.IsOut(0));
    std::vector<std::string> starts;
    for (const std::string& l : Lines())
        if (l.find("kind 1 ") != std::string::npos) starts.push_back(l);
    EXPECT_EQ(starts, std::vector<std::string>(2, "to -1 kind 1 sender 0 a 0 b 0 c 0 d 0"));
    EXPECT_EQ(reporter.reports, (std::vector<Report>{{"Friday & co", 4, 0, 0},
                                                     {"Friday & co", 4, 0, 2},
                                                     {"Friday & co", 4, 0, 2}}));
    // Arrivals and departures change what the heartbeat says; closing ends the heartbeat.
    server.OnPlayerLeft(BOB);
    using Update = std::pair<int32_t, int32_t>;
    EXPECT_EQ(reporter.updates, (std::vector<Update>{{0, 1}, {0, 2}, {0, 1}}));
    server.CloseGame();
    EXPECT_EQ(reporter.withdrawn, std::vector<int32_t>{0});

    settings.SetInt("submit", 0);
    reporter.reports.clear();
    server.HostGame("Quiet", false, 0, 2, &settings);
    server.StartRound();
    server.HostGame("", true, 0, 1, &settings);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(GameServerTest, HostingMakesItsTransportAndClosingStopsEveryoneThenReleasesIt) {
    bool destroyed = false;
    FakeTransport* made = nullptr;
    std::string askedName;
    int32_t askedPort = -1;
    server.AttachTransport(nullptr);
    server.SetTransportFactory([&](IServerHandler& h, const std::string& name, int32_t port) {
        EXPECT_EQ(&h, static_cast<IServerHandler*>(&server));
        askedName = name;
        askedPort = port;
        auto t = std::make_unique<FakeTransport>(&destroyed);
        made = t.get();
        return t;
    });
    ASSERT_EQ(server.HostGame("Friday", false, 24000, 2, &settings), 0);
    EXPECT_EQ(askedName, "Friday");
    EXPECT_EQ(askedPort, 24000);
    server.OnPlayerArrived(ANN, "Ann");
    ASSERT_FALSE(made->sent.empty());
    made->sent.clear();

    // What had left when the grace wait began, and whether the transport still existed.
    std::vector<Sent> beforeWait;
    bool destroyedBeforeWait = true;
    server.SetCloseWait([&](uint32_t ms) {
        waits.push_back(ms);
        beforeWait = made->sent;
        destroyedBeforeWait = destroyed;
    });
    server.CloseGame();
    ASSERT_EQ(beforeWait.size(), 1u);
    GameMessage stop;
    ASSERT_TRUE(ParseGame(beforeWait[0].bytes.data(), beforeWait[0].bytes.size(), stop));
    EXPECT_EQ(stop.kind, GameMessageKind::STOP);
    EXPECT_EQ(beforeWait[0].to, ALL);
    EXPECT_EQ(waits, std::vector<uint32_t>{1000});
    EXPECT_FALSE(destroyedBeforeWait);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(server.PlayerCount(), 0);
    Game(ANN, GameMessageKind::REQUEST_TABLE);  // late: nowhere to go, and no crash
    server.OnPlayerLeft(ANN);
}

TEST_F(GameServerTest, HostingFailsWithoutATransportAndSoloHasNothingToClose) {
    server.AttachTransport(nullptr);
    server.SetTransportFactory([](IServerHandler&, const std::string&, int32_t) {
        return std::unique_ptr<IServerTransport>();
    });
    EXPECT_LT(server.HostGame("Friday", false, 0, 2, &settings), 0);
    server.SetTransportFactory(nullptr);
    EXPECT_LT(server.HostGame("Friday", false, 0, 2, &settings), 0) << "no transport at all";

    // Solo: nothing to close, nothing waited for.
    server.AttachTransport(&net);
    server.HostGame("", true, 0, 1, &settings);
    waits.clear();
    net.sent.clear();
    server.CloseGame();
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(waits.empty());
}

}  // namespace

namespace {
struct Observed : IServerObserver {
    std::vector<std::string> seen;
    void OnPlayerJoined(int32_t id, const std::string& name) override {
        seen.push_back("joined " + std::to_string(id) + " " + name);
    }
    void OnPlayerGone(int32_t id, const std::string& name) override {
        seen.push_back("gone " + std::to_string(id) + " " + name);
    }
    void OnRoundOver(int32_t winner) override { seen.push_back("over " + std::to_string(winner)); }
};
}  // namespace

TEST_F(GameServerTest, ADedicatedServersRoomTellsNamesApartSpeaksAndIsWatched) {
    Observed observer;
    server.SetObserver(&observer);
    server.SetUniqueNames(true);
    server.SetAnnouncer("Server");
    server.AttachTransport(&net);
    Host(2);
    Join(ANN, "Ada");
    Join(BOB, "Ada");
    server.OnPlayerArrived(CYD, "Server");           // the announcer's name is taken too
    server.OnPlayerArrived(DEE, "Abcdefghijklmno");  // the number fits the 13 characters
    server.OnPlayerArrived(DEE + 1, "Abcdefghijklmno");
    server.OnPlayerArrived(DEE + 2, "Ada (bot 3)");  // a bot's own brackets stay whole
    server.OnPlayerArrived(DEE + 3, "Ada (bot 3)");
    EXPECT_EQ(server.NameOf(DEE + 3), "Ada (bot 3) 2");
    EXPECT_EQ(server.NameOf(BOB), "Ada (2)");
    EXPECT_EQ(server.NameOf(CYD), "Server (2)");
    EXPECT_EQ(server.NameOf(DEE), "Abcdefghijklm");
    EXPECT_EQ(server.NameOf(DEE + 1), "Abcdefghi (2)");

    // Each newcomer hears of the announcer (at no table) right after its id.
    PlayerInfoMessage info;
    bool introduced = false;
    for (const Sent& s : net.sent) {
        if (s.to == CYD && ParsePlayerInfo(s.bytes.data(), s.bytes.size(), info) &&
            info.playerId == CGameServer::ANNOUNCER_ID) {
            introduced = info.name == "Server" && info.table == -1 && info.newcomer == 0;
        }
    }
    EXPECT_TRUE(introduced);
    net.sent.clear();
    server.Announce("Round starts in 10 s");
    ASSERT_EQ(net.sent.size(), 1u);
    ChatMessage chat;
    ASSERT_TRUE(ParseChat(net.sent[0].bytes.data(), net.sent[0].bytes.size(), chat));
    EXPECT_EQ(net.sent[0].to, ALL);
    EXPECT_EQ(chat.sender, CGameServer::ANNOUNCER_ID);
    EXPECT_EQ(chat.text, "Round starts in 10 s");

    // Both tables are taken; when one comes free the room offers it to the one waiting.
    EXPECT_EQ(server.TableOf(CYD), -1);
    server.StartRound();
    EXPECT_EQ(server.ActivePlayers(), 2);
    Game(ANN, GameMessageKind::OUT);
    EXPECT_EQ(server.ActivePlayers(), 1);
    server.OfferTable(DEE);
    Game(CYD, GameMessageKind::REQUEST_TABLE);  // none free: Cyd is told so
    server.OnPlayerLeft(ANN);
    server.OfferTable(DEE);
    EXPECT_EQ(server.TableOf(DEE), -1) << "Dee never asked for a table";
    server.OfferTable(CYD);
    EXPECT_EQ(server.TableOf(CYD), 0);
    EXPECT_EQ(server.SeatedPlayers(), 2);
    server.OfferTable(CYD);  // already seated: nothing
    EXPECT_EQ(server.SeatedPlayers(), 2);

    server.Kick(BOB);
    server.Kick(12345);  // nobody
    // Cyd was let go when told no table was free (its program leaves then; the fake stays).
    EXPECT_EQ(net.disconnected, (std::vector<int32_t>{CYD, BOB}));
    EXPECT_EQ(observer.seen,
              (std::vector<std::string>{"joined 101 Ada", "joined 202 Ada (2)", "joined 303 Server (2)",
                                        "joined 404 Abcdefghijklm", "joined 405 Abcdefghi (2)",
                                        "joined 406 Ada (bot 3)", "joined 407 Ada (bot 3) 2",
                                        "over 202", "gone 101 Ada"}));
}

namespace {

struct Limited : IServerObserver {
    std::vector<std::string> seen;
    void OnLimitHit(int32_t, const std::string& name, const char* what) override {
        seen.push_back(name + ": " + what);
    }
    void OnRefused(const std::string& address, const std::string& name, const char* why) override {
        seen.push_back("refused " + name + " from " + address + ": " + why);
    }
    size_t Count(const std::string& line) const { return std::count(seen.begin(), seen.end(), line); }
};

class GameServerLimitsTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        server.SetLimits(limits);
        server.SetObserver(&observed);
    }
    // Sent to everyone, and to `to` alone, of one kind.
    size_t Broadcasts(GameMessageKind kind) {
        size_t n = 0;
        for (const Out& o : Games()) n += o.to == ALL && o.m.kind == kind;
        return n;
    }
    size_t SentTo(int32_t to, GameMessageKind kind) {
        size_t n = 0;
        for (const Out& o : Games()) n += o.to == to && o.m.kind == kind;
        return n;
    }
    size_t RawBroadcasts(MessageType type) {
        size_t n = 0;
        for (const Sent& s : net.sent) n += s.to == ALL && ValidMessageType(s.bytes.data(), s.bytes.size()) == type;
        return n;
    }
    void Snapshot(int32_t from, int table) {
        SnapshotMessage snap;
        snap.table = static_cast<uint8_t>(table);
        const SnapshotBytes bytes = BuildSnapshot(snap);
        server.OnReceive(from, bytes.data(), bytes.size());
    }
    // Asks for a spell piece of `tier` as an engine does at a landing: the spell on the
    // piece dealt, -1 when none was.
    int32_t Deal(int32_t from, int32_t tier) {
        net.sent.clear();
        Game(from, GameMessageKind::REQUEST_SPELL_PIECE, tier);
        for (const Out& o : Games()) {
            if (o.to != from || o.m.kind != GameMessageKind::SPELL_PIECE) continue;
            EXPECT_EQ(o.m.d, server.TableOf(from));
            int32_t spell = -1, spells = 0;
            for (int32_t code : {o.m.a, o.m.b, o.m.c}) {
                if (code >= FIRST_SPELL) spell = code, ++spells;
                else EXPECT_TRUE(code >= 0 && code <= 6) << code;
            }
            EXPECT_EQ(spells, 1);
            return spell;
        }
        return -1;
    }
    void Chat(int32_t from) {
        const ChatBytes line = BuildChat(ChatMessage{0, "hi"});
        server.OnReceive(from, line.data(), line.size());
    }
    Limited observed;
    const ServerLimits limits;
};

}  // namespace

// 3000 of each at one moment, from one seated player of a three-player round: the burst
// passes, nothing is multiplied into broadcasts beyond it, and each flood is logged once.
TEST_F(GameServerLimitsTest, AFloodOfAnyKindPassesOnlyItsBurstAndIsLoggedOnce) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    server.StartRound();
    struct Case {
        const char* what;
        std::function<void()> send;
        std::function<size_t()> through;
        double burst;
    } cases[] = {
        {"table requests", [&] { Game(ANN, GameMessageKind::REQUEST_TABLE, 0); },
         [&] {
             return SentTo(ANN, GameMessageKind::TABLE_TAKEN) +
                    Broadcasts(GameMessageKind::TABLE_TAKEN) * 100;
         },
         limits.tableRequestBurst},
        {"table requests", [&] { Game(ANN, GameMessageKind::REQUEST_TABLE_COUNT, 0); },
         [&] { return SentTo(ANN, GameMessageKind::TABLE_COUNT); }, limits.tableRequestBurst},
        {"piece requests", [&] { Game(ANN, GameMessageKind::REQUEST_PIECE, 0); },
         [&] { return SentTo(ANN, GameMessageKind::FIRST_PIECE); }, limits.pieceRequestBurst},
        {"snapshots", [&] { Snapshot(ANN, 0); },
         [&] { return RawBroadcasts(MessageType::SNAPSHOT); }, limits.snapshotBurst},
    };
    for (const Case& c : cases) {
        nowMs += 60000;  // every budget full again
        net.sent.clear();
        observed.seen.clear();
        for (int i = 0; i < 3000; ++i) c.send();
        EXPECT_EQ(c.through(), static_cast<size_t>(c.burst)) << c.what;
        EXPECT_EQ(observed.seen, std::vector<std::string>{std::string("Ann: ") + c.what}) << c.what;
        // Bob's budget is his own.
        net.sent.clear();
        Snapshot(BOB, 1);
        EXPECT_EQ(RawBroadcasts(MessageType::SNAPSHOT), 1u) << c.what;
    }
    // Outs: 3000 from Ann make her out once; the round goes on for the other two.
    net.sent.clear();
    for (int i = 0; i < 3000; ++i) Game(ANN, GameMessageKind::OUT);
    EXPECT_EQ(Lines(), std::vector<std::string>{"to -1 kind 11 sender 101 a 0 b 101 c 0 d 0"});
    EXPECT_TRUE(server.RoundRunning());
}

// A stranger, a player between rounds, one already out and the winner after the round:
// none of their outs tells any table anything, and the round's winner stays.
TEST_F(GameServerLimitsTest, OnlyAPlayerInTheRunningRoundGoesOutAndOnlyOnce) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    server.OnPlayerArrived(DEE, "Dee");  // no table
    net.sent.clear();
    Game(ANN, GameMessageKind::OUT);  // before any round
    Game(DEE, GameMessageKind::OUT);
    EXPECT_TRUE(net.sent.empty());

    server.StartRound();
    Join(DEE + 1, "Eve");  // seated during the round: watches it
    net.sent.clear();
    Game(DEE, GameMessageKind::OUT);
    Game(DEE + 1, GameMessageKind::OUT);
    EXPECT_TRUE(net.sent.empty());
    Game(ANN, GameMessageKind::OUT);
    Game(ANN, GameMessageKind::OUT);
    EXPECT_EQ(Broadcasts(GameMessageKind::OUT), 1u);
    Game(BOB, GameMessageKind::OUT);  // Cyd wins
    EXPECT_EQ(server.RoundWinner(), CYD);
    net.sent.clear();
    Game(CYD, GameMessageKind::OUT);  // late: the round is over
    Game(BOB, GameMessageKind::OUT);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(server.RoundWinner(), CYD);
    EXPECT_EQ(server.RoundWinnerName(), "Cyd");
}

TEST_F(GameServerLimitsTest, CastsCountOnlyFromSeatedPlayersInTheRound) {
    Host(4);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    server.OnWatcherArrived(DEE, "Wes");
    server.OnPlayerArrived(DEE + 1, "Nat");  // no table asked for
    net.sent.clear();
    Game(ANN, GameMessageKind::CAST, 22, 2);  // between rounds
    server.StartRound();
    Game(BOB, GameMessageKind::OUT);
    Join(DEE + 2, "Eve");  // seated mid-round
    net.sent.clear();
    for (int32_t from : {DEE, DEE + 1, BOB, DEE + 2}) {
        Game(from, GameMessageKind::CAST, 22, 1);
        Game(from, GameMessageKind::CAST, 22, TARGET_AUTO, 0);
    }
    EXPECT_TRUE(net.sent.empty()) << Lines().front();
    EXPECT_EQ(observed.Count("Bob: casts from outside the round"), 1u);
    EXPECT_EQ(observed.Count("Eve: casts from outside the round"), 1u);
    const int32_t spell = Deal(ANN, 3);
    net.sent.clear();
    Game(ANN, GameMessageKind::CAST, spell, 3);  // Ann is in the round, and was dealt it: it goes
    EXPECT_EQ(SentTo(CYD, GameMessageKind::CAST), 1u);
}

// The server deals the spell pieces, and a cast spends one spell it dealt the caster in
// this round: no hand-made pile, no spell from another player's deal, none kept past a round.
TEST_F(GameServerLimitsTest, ACastSpendsASpellTheServerDealtThatPlayerThisRound) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    EXPECT_EQ(Deal(ANN, 1), -1) << "no round, no deal";
    server.StartRound();
    std::vector<int32_t> dealt;
    for (int i = 0; i < 3; ++i) dealt.push_back(Deal(ANN, 3));
    for (int32_t spell : dealt) EXPECT_GE(spell, FirstKindOfTier(3));
    const int32_t tierOne = Deal(ANN, 1);
    EXPECT_LT(tierOne, FirstKindOfTier(2));
    EXPECT_GE(Deal(ANN, 99), FirstKindOfTier(3)) << "a tier past the last is the last";
    const auto through = [&](int32_t from, int32_t spell) {
        net.sent.clear();
        Game(from, GameMessageKind::CAST, spell, TARGET_AUTO, 0);
        return SentTo(ALL, GameMessageKind::SPELL_CAST) == 1;
    };
    EXPECT_FALSE(through(BOB, dealt[0])) << "Ann's deal is not Bob's";
    for (int32_t spell : dealt) EXPECT_TRUE(through(ANN, spell)) << spell;
    int32_t never = FIRST_SPELL;
    while (std::count(dealt.begin(), dealt.end(), never) > 0 || never == tierOne) ++never;
    EXPECT_FALSE(through(ANN, never));
    EXPECT_TRUE(through(ANN, tierOne));
    EXPECT_FALSE(through(ANN, tierOne)) << "spent";
    EXPECT_EQ(observed.Count("Ann: casts of spells never dealt"), 1u);
    EXPECT_EQ(observed.Count("Bob: casts of spells never dealt"), 1u);

    const int32_t left = Deal(BOB, 2);
    server.StartRound();
    EXPECT_FALSE(through(BOB, left)) << "a new round begins with empty piles";
}

TEST_F(GameServerLimitsTest, OneAddressHoldsTwoSeatsAndSharesOneChatBudget) {
    for (int32_t id : {ANN, BOB, CYD}) net.addresses[id] = "198.51.100.7:" + std::to_string(id);
    net.addresses[DEE] = "203.0.113.9:5000";
    net.addresses[DEE + 1] = "127.0.0.1:4000";  // the host's machine: a bot, its own player
    net.addresses[DEE + 2] = "127.0.0.1:4001";
    net.addresses[DEE + 3] = "127.0.0.1:4002";
    Host(8);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    Join(DEE, "Dee");
    for (int32_t id : {DEE + 1, DEE + 2, DEE + 3}) Join(id, "Bot" + std::to_string(id));
    EXPECT_GE(server.TableOf(ANN), 0);
    EXPECT_GE(server.TableOf(BOB), 0);
    EXPECT_EQ(server.TableOf(CYD), -1);
    EXPECT_EQ(SentTo(CYD, GameMessageKind::NO_TABLE), 1u);
    EXPECT_GE(server.TableOf(DEE), 0);
    EXPECT_GE(server.TableOf(DEE + 3), 0);
    EXPECT_EQ(observed.Count("refused Cyd from 198.51.100.7:303: its address has all the seats it may hold"), 1u);
    server.OnPlayerLeft(ANN);
    nowMs += 10000;
    Game(CYD, GameMessageKind::REQUEST_TABLE);
    EXPECT_GE(server.TableOf(CYD), 0);

    // Three writers from one address: ten lines in the window between them, not fifteen.
    nowMs += 60000;
    net.sent.clear();
    for (int i = 0; i < 5; ++i)
        for (int32_t id : {BOB, CYD, ANN + 1}) Chat(id);  // ANN + 1 is nobody
    for (int i = 0; i < 5; ++i) Chat(ANN);  // gone
    EXPECT_EQ(RawBroadcasts(MessageType::CHAT), static_cast<size_t>(limits.chatLines * 2));
    net.sent.clear();
    Chat(DEE);  // elsewhere: its own budget
    EXPECT_EQ(RawBroadcasts(MessageType::CHAT), 1u);
}

// Idle connections that never send a snapshot cannot hold a round; a player whose link is
// down is the transport's to judge, and counts again once it is back.
TEST_F(GameServerLimitsTest, ASeatSilentInTheRoundGoesOutUnlessItsLinkIsDown) {
    Host(4);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");
    Join(DEE, "Dee");
    server.StartRound();
    server.OnPlayerSilent(DEE, true);
    const auto tick = [&](uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 500) {
            nowMs += 500;
            Snapshot(ANN, 0);
            server.CheckSilentSeats();
        }
    };
    tick(3000);
    Game(BOB, GameMessageKind::REQUEST_PIECE, 1);  // a late start is a sign of life too
    tick(3000);
    EXPECT_TRUE(server.IsOut(2)) << "Cyd never showed a thing";
    EXPECT_FALSE(server.IsOut(1));
    EXPECT_FALSE(server.IsOut(3)) << "Dee's link is down";
    server.OnPlayerSilent(DEE, false);
    tick(3000);
    EXPECT_TRUE(server.IsOut(1));
    EXPECT_FALSE(server.IsOut(3));
    tick(3000);
    EXPECT_FALSE(server.RoundRunning());
    EXPECT_EQ(server.RoundWinner(), ANN);
    EXPECT_TRUE(server.HasPlayed(ANN));
    EXPECT_FALSE(server.HasPlayed(BOB));
    EXPECT_EQ(observed.Count("Cyd: a silent seat, out of the round"), 1u);
}

// Connections that have nothing to stay for hold no place newcomers need: one turned away
// for want of a table (a real program leaves then) and one that never asks for a table.
TEST_F(GameServerLimitsTest, AConnectionWithNoTableToPlayAtIsLetGo) {
    Host(2);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    Join(CYD, "Cyd");  // no table free
    server.OnPlayerArrived(DEE, "Dee");  // says hello, asks nothing
    EXPECT_EQ(SentTo(CYD, GameMessageKind::NO_TABLE), 1u);
    EXPECT_EQ(net.disconnected, std::vector<int32_t>{CYD});
    nowMs += limits.silentSeatMs;
    server.CheckSilentSeats();
    EXPECT_EQ(net.disconnected.size(), 1u) << "Dee may still ask";
    nowMs += 1;
    server.CheckSilentSeats();
    server.CheckSilentSeats();
    EXPECT_EQ(net.disconnected, (std::vector<int32_t>{CYD, DEE}));
    EXPECT_EQ(observed.Count("Dee: asked for no table, let go"), 1u);
}

// Names as a room takes them: trimmed, refused when nothing shows or when they read like
// a name already here (in a sentence from the game's voice), and refused for a while from
// an address just kicked.
TEST_F(GameServerLimitsTest, NamesThatShowNothingOrLookLikeAnothersAndKickedAddressesAreTurnedAway) {
    server.SetUniqueNames(true);
    server.SetAnnouncer("Server");
    Host(8);
    int32_t next = 500;
    const auto arrive = [&](const std::string& name, const std::string& address = "") {
        const int32_t id = next++;
        if (!address.empty()) net.addresses[id] = address;
        server.OnPlayerArrived(id, name);
        return id;
    };
    EXPECT_EQ(server.NameOf(arrive("  Bob ")), "Bob");
    const int32_t hana = arrive("Hana");
    EXPECT_EQ(server.NameOf(arrive("Hana")), "Hana (2)") << "the same name is told apart, not refused";
    struct Case {
        const char* what;
        std::string name;
        const char* sentence;
    } cases[] = {
        {"empty", "   ", "A name must show something: choose a name that can be read."},
        {"two zero-width spaces", "\u200b\u200b", "A name must show something: choose a name that can be read."},
        {"a Cyrillic a", "Han\u0430", "Your name looks like the name of a player here already: choose another name."},
        {"a Greek capital eta", "\u0397ana", "Your name looks like the name of a player here already: choose another name."},
        {"the game's voice", "S\u0435rver", "Your name looks like the name of a player here already: choose another name."},
    };
    for (const Case& c : cases) {
        net.sent.clear();
        net.disconnected.clear();
        const int32_t id = arrive(c.name);
        EXPECT_EQ(server.NameOf(id), "") << c.what;
        EXPECT_EQ(net.disconnected, std::vector<int32_t>{id}) << c.what;
        bool told = false;
        for (const Sent& s : net.sent) {
            ChatMessage chat;
            told = told || (s.to == id && ParseChat(s.bytes.data(), s.bytes.size(), chat) && chat.text == c.sentence);
            EXPECT_NE(s.to, ALL) << c.what << ": nobody else hears of it";
        }
        EXPECT_TRUE(told) << c.what;
    }
    EXPECT_EQ(server.NameOf(hana), "Hana");

    server.Ban("198.51.100.7:4000", 60000);
    server.Ban("127.0.0.1:4000", 60000);  // the host's own machine never is
    EXPECT_EQ(server.NameOf(arrive("Kim", "198.51.100.7:4001")), "");
    EXPECT_EQ(server.NameOf(arrive("Lou", "127.0.0.1:4001")), "Lou");
    EXPECT_EQ(server.NameOf(arrive("Max", "203.0.113.1:4001")), "Max");
    nowMs += 61000;
    EXPECT_EQ(server.NameOf(arrive("Kim", "198.51.100.7:4002")), "Kim");
    EXPECT_EQ(observed.Count("refused Kim from 198.51.100.7:4001: You were sent away from this game a moment ago: try again later."), 1u);
}

// A link that comes and goes thousands of times is told a few times, and its latest state
// is told once the budget allows.
TEST_F(GameServerLimitsTest, ALinkThatComesAndGoesIsToldWithinItsBudget) {
    Host(3);
    Join(ANN, "Ann");
    Join(BOB, "Bob");
    const auto statuses = [&] {
        std::vector<PlayerLinkStatus> told;
        for (const Sent& s : net.sent) {
            PlayerStatusMessage m;
            if (s.to == ALL && ParsePlayerStatus(s.bytes.data(), s.bytes.size(), m) && m.playerId == BOB)
                told.push_back(m.status);
        }
        return told;
    };
    net.sent.clear();
    for (int i = 0; i < 3000; ++i) {
        server.OnPlayerSilent(BOB, true);
        server.OnPlayerRejoined(BOB);
    }
    EXPECT_EQ(statuses().size(), static_cast<size_t>(limits.linkNoticeBurst));
    server.OnPlayerSilent(BOB, true);  // the last word: not answering
    net.sent.clear();
    nowMs += 10000;
    server.CheckSilentSeats();
    EXPECT_EQ(statuses(), std::vector<PlayerLinkStatus>{PlayerLinkStatus::NotAnswering});
}
