// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile stranger against the real server programs, between network namespaces of our
// own: unfinished handshakes (forged with raw sockets, and from real addresses), idle
// connections that want a room's tables, and floods of every message a player sends. Each
// run prints what the real players got beside the figure they must meet. Slow and needs
// root: `make attacks`, never part of make test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "AttackFigures.h"
#include "CAttackNetwork.h"
#include "CConnectFlood.h"
#include "CEnetHostThread.h"
#include "CHomeNetwork.h"
#include "CLinkCapture.h"
#include "CServerProgram.h"
#include "DeliveryChecks.h"
#include "GameEvents.h"
#include "NetplayFixture.h"
#include "SpellCatalogue.h"
#include "TransportLink.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection that says hello (and asks for a table) and then nothing: no snapshot, no
// piece, whatever the server sends.
class CIdleConnection : public ISessionHandler {
public:
    CIdleConnection() : client(*this) {}
    bool Join(const std::string& address, const std::string& name) {
        auto done = std::make_shared<std::promise<ConnectResult>>();
        std::future<ConnectResult> result = done->get_future();
        if (!client.Connect(address, name, [done](ConnectResult r) { done->set_value(r); })) return false;
        if (result.wait_for(NETPLAY_WAIT) != std::future_status::ready || result.get() != ConnectResult::Connected)
            return false;
        Send(GameMessage{0, GameMessageKind::REQUEST_TABLE});
        return true;
    }
    void Send(const GameMessage& m) {
        const GameBytes b = BuildGame(m);
        client.SendToServer(b.data(), b.size(), SendPriority::High);
    }
    void OnSessionMessage(const uint8_t*, size_t) override {}

    CTransportClient client;
};

class AttackRun : public ::testing::Test {
protected:
    static constexpr int VICTIMS = 0, ATTACKER = 1, VICTIMS_TOO = 2, CHURN = 3;

    void SetUp() override {
        const std::string why = CHomeNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        net = std::make_unique<CAttackNetwork>(4);
        if (!net->Ready()) GTEST_SKIP() << "network namespaces are not available here";
    }

    // A room of mivara-server in the server's namespace; its address as side k sees it.
    void OpenRoom(std::vector<std::string> args) {
        args.insert(args.begin(), {MIVARA_SERVER, "--port", "0", "--private", "--no-console", "--no-port-mapping"});
        room = std::make_unique<CServerProgram>(net->server, args);
        const std::string p = room->WaitFor("open on UDP port ([0-9]+)");
        ASSERT_FALSE(p.empty()) << "the room did not open";
        port = p;
    }
    // A game hosted as the program hosts it (the game server on the ENet transport).
    void HostGame(int tables) {
        CHomeNetwork::RunIn(net->server, [&] { hosted = std::make_unique<CHostedGame>(tables); });
        ASSERT_TRUE(hosted->Hosting());
        ServerLimits limits;  // the program's own, earned casts included
        hosted->server.SetLimits(limits);
        port = hosted->address.substr(hosted->address.find(':') + 1);
    }
    std::string AddressFrom(int side) const { return CAttackNetwork::ServerAddress(side) + ":" + port; }

    std::unique_ptr<CNetPlayer> NewPlayer(const std::string& name, int side) {
        std::unique_ptr<CNetPlayer> p;
        CHomeNetwork::RunIn(net->sides[side], [&] { p = std::make_unique<CNetPlayer>(name); });
        return p;
    }
    // Seconds from the connect until the player holds a table; -1 when it never did.
    double TimedJoin(CNetPlayer& p, int side) {
        const auto start = Clock::now();
        bool joined = false;
        CHomeNetwork::RunIn(net->sides[side], [&] { joined = p.Join(AddressFrom(side)); });
        if (!joined || p.WaitForTable() < 0) return -1;
        return SecondsSince(start);
    }
    std::unique_ptr<CConnectFlood> Flood(int side, CConnectFlood::Plan plan) {
        plan.to = CAttackNetwork::ServerAddress(side);
        plan.port = static_cast<uint16_t>(std::stoi(port));
        std::unique_ptr<CConnectFlood> f;
        CHomeNetwork::RunIn(net->sides[side], [&] { f = std::make_unique<CConnectFlood>(plan); });
        return f;
    }

    std::unique_ptr<CAttackNetwork> net;
    std::unique_ptr<CServerProgram> room;
    std::unique_ptr<CHostedGame> hosted;
    std::string port;
};

// ---- unfinished handshakes ------------------------------------------------------------

struct HandshakeCase {
    const char* name;
    bool room;
    CConnectFlood::Plan plan;
    bool guarded = true;
    int addresses = 3;  // unforged: the attacker's own addresses
};
void PrintTo(const HandshakeCase& c, std::ostream* out) { *out << c.name << (c.room ? ", room" : ", hosted game"); }

class HandshakeFlood : public AttackRun, public ::testing::WithParamInterface<HandshakeCase> {};

// Four players join one after another while the flood runs (two addresses, two each: a
// room seats at most two of one address).
TEST_P(HandshakeFlood, RealPlayersJoinWithinTwoSeconds) {
    const HandshakeCase& c = GetParam();
    if (c.room) {
        ASSERT_NO_FATAL_FAILURE(OpenRoom(c.guarded ? std::vector<std::string>{"--tables", "8", "--bots", "0"}
                          // the control: how the same flood closes a room without the guard
                          : std::vector<std::string>{"--tables", "8", "--bots", "0", "--cookie-after", "0",
                                                     "--pending-handshakes", "1000"}));
    } else {
        ASSERT_NO_FATAL_FAILURE(HostGame(8));
    }
    CConnectFlood::Plan plan = c.plan;
    if (!plan.forged)
        for (int n = 2; n <= 1 + c.addresses; ++n) {
            ASSERT_TRUE(n == 2 || net->AddAddress(ATTACKER, n));
            plan.from.push_back("10.80.1." + std::to_string(n));
        }
    const double cpuBefore = room ? ProcessorSeconds(room->Pid()) : 0;
    const auto floodStart = Clock::now();
    std::unique_ptr<CConnectFlood> flood = Flood(ATTACKER, plan);
    ASSERT_TRUE(flood->Running()) << "no raw socket";
    std::this_thread::sleep_for(2s);  // the flood in full swing before anybody comes
    std::vector<std::unique_ptr<CNetPlayer>> players;
    int joined = 0;
    double slowest = 0;
    for (int i = 0; i < 4; ++i) {
        const int side = i % 2 == 0 ? VICTIMS : VICTIMS_TOO;
        players.push_back(NewPlayer("Vic" + std::to_string(i + 1), side));
        const double s = TimedJoin(*players.back(), side);
        joined += s >= 0 && s <= 2.0;
        slowest = std::max(slowest, s < 0 ? 99.0 : s);
    }
    const uint64_t sent = flood->Sent();
    flood.reset();
    const std::string cpu =
        room ? Format(", server %.0f%%", 100 * (ProcessorSeconds(room->Pid()) - cpuBefore) / SecondsSince(floodStart)) : "";
    Figure(std::string(c.name) + (c.room ? ", room" : ", hosted game") + (c.guarded ? "" : " unguarded"),
           (slowest > 2.0 ? Format("%.0f of 4 joined in time", joined)
                          : Format("%.0f of 4 joined, slowest %.2f s", joined, slowest)) +
               Format(" (%.0f connects", sent) + cpu + ")",
           c.guarded ? "4 of 4 within 2 s" : "(the control)", joined == 4 || !c.guarded);
    if (c.guarded) {
        EXPECT_EQ(joined, 4);
    }
}

CConnectFlood::Plan Forged(int perSecond, const char* from = "") {
    CConnectFlood::Plan p;
    p.perSecond = perSecond;
    p.forgedFrom = from;
    return p;
}
CConnectFlood::Plan Plain(int perSecond) {
    CConnectFlood::Plan p;
    p.forged = false;
    p.perSecond = perSecond;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, HandshakeFlood,
    ::testing::Values(HandshakeCase{"forged random sources at 1000/s", true, Forged(1000)},
                      HandshakeCase{"forged random sources at 1000/s", false, Forged(1000)},
                      HandshakeCase{"forged from a player's address at 1000/s", true, Forged(1000, "10.80.0.2")},
                      HandshakeCase{"forged from a player's address at 1000/s", false, Forged(1000, "10.80.0.2")},
                      HandshakeCase{"3 real addresses, 100/s each, unforged", true, Plain(300)},
                      HandshakeCase{"3 real addresses, 100/s each, unforged", false, Plain(300)},
                      HandshakeCase{"1 real address, 5000/s, unforged", true, Plain(5000), true, 1},
                      HandshakeCase{"1 real address, 5000/s, unforged", false, Plain(5000), true, 1},
                      HandshakeCase{"forged random sources at 1000/s", true, Forged(1000), false},
                      HandshakeCase{"3 real addresses, 100/s each, unforged", true, Plain(300), false}),
    [](const ::testing::TestParamInfo<HandshakeCase>& i) { return std::to_string(i.index); });

// ---- idle connections -----------------------------------------------------------------

// Two addresses of sixteen connections each that say hello, ask for a table and then say
// nothing, in a room of eight tables keeping three bots; then a person comes.
TEST_F(AttackRun, IdleConnectionsTakeNoTableFromABotAndHoldNoRound) {
    ASSERT_NO_FATAL_FAILURE(OpenRoom({"--tables", "8", "--bots", "3", "--countdown", "2", "--pause", "3"}));
    ASSERT_FALSE(room->WaitFor("round 1 starts").empty());
    std::vector<std::unique_ptr<CIdleConnection>> idle;
    for (int side : {ATTACKER, CHURN})
        CHomeNetwork::RunIn(net->sides[side], [&] {
            for (int i = 0; i < 16; ++i) {
                idle.push_back(std::make_unique<CIdleConnection>());
                if (!idle.back()->Join(AddressFrom(side), "Idle" + std::to_string(side) + "x" + std::to_string(i)))
                    idle.pop_back();
            }
        });
    const auto start = Clock::now();
    std::unique_ptr<CNetPlayer> ada = NewPlayer("Ada", VICTIMS);
    bool joined = false;
    CHomeNetwork::RunIn(net->sides[VICTIMS], [&] { joined = ada->Join(AddressFrom(VICTIMS)); });
    ASSERT_TRUE(joined) << idle.size() << " idle connections; the room's log:\n" << [&] {
        std::string all;
        for (const std::string& l : room->Lines()) all += l + "\n";
        return all;
    }();
    // Rounds of bots take a while on a busy machine; a person waits at most one of them.
    const bool seated = ada->WaitForTable(std::chrono::minutes(4)) >= 0;
    const double tableAfter = SecondsSince(start);
    // Two more rounds must end with Ada in them.
    const size_t ended = room->Count("round [0-9]+ (over|won)");
    const auto until = Clock::now() + std::chrono::minutes(4);
    while (Clock::now() < until && room->Count("round [0-9]+ (over|won)") < ended + 2)
        std::this_thread::sleep_for(200ms);
    const bool roundsEnd = room->Count("round [0-9]+ (over|won)") >= ended + 2;
    const size_t madeRoom = room->Count("makes room for Idle");
    const size_t idleSeats = room->Count("let Idle");
    const size_t turnedAway = room->Count("refused Idle");
    Figure("2 addresses x 16 idle connections, room with 3 bots",
           Format("%.0f connected, %.0f bot(s) made room", idle.size(), madeRoom), "no bot makes room",
           madeRoom == 0);
    Figure("... a person who comes gets a table", seated ? Format("after %.1f s", tableAfter) : "never",
           "a table within a round", seated);
    Figure("... the rounds end", roundsEnd ? "2 more rounds ended" : "held", "rounds end", roundsEnd);
    Figure("... idle ones let go", Format("%.0f seated, %.0f refused a table", idleSeats, turnedAway), "(informative)", true);
    EXPECT_EQ(madeRoom, 0u);
    EXPECT_TRUE(seated);
    EXPECT_TRUE(roundsEnd);
    for (auto& c : idle) c->client.Close();
}

// ---- floods from a seated player --------------------------------------------------------

// A room of four tables: Ann and Bob (one address), a mivara-bot program (another), and the
// attacker Mal (a third), all in one round; the victims' tables held still so the round
// lasts. Each flood runs three seconds; meanwhile Ann and Bob chat once a second in turn,
// and the server's and the bot program's processor shares are measured.
class MessageFlood : public AttackRun {
protected:
    void SetUp() override {
        AttackRun::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(OpenRoom({"--tables", "4", "--bots", "0", "--countdown", "3", "--silent-seat", "0"}));
        ann = NewPlayer("Ann", VICTIMS);
        bob = NewPlayer("Bob", VICTIMS);
        mal = NewPlayer("Mal", ATTACKER);
        for (auto* p : {ann.get(), bob.get()}) ASSERT_GE(TimedJoin(*p, VICTIMS), 0);
        ASSERT_GE(TimedJoin(*mal, ATTACKER), 0);
        bot = std::make_unique<CServerProgram>(net->sides[VICTIMS_TOO],
                                               std::vector<std::string>{MIVARA_BOT, "--name", "Vic", AddressFrom(VICTIMS_TOO)});
        ASSERT_FALSE(bot->WaitFor("1 of 1 bots joined").empty());
        for (auto* p : {ann.get(), bob.get(), mal.get()}) {
            ASSERT_TRUE(p->sink.WaitFor([](const SinkState& s) { return s.Count(GameEventType::NEW_PIECE) > 0; },
                                        std::chrono::minutes(1)));
            p->engine.Pause();
        }
    }

    struct Share {
        double server = 0, bot = 0;
    };
    Share Measure(const std::function<void()>& during, double& chatMaxMs, size_t& annGot, size_t& bobGot) {
        const size_t annBefore = ann->tap.Copy().received.size(), bobBefore = bob->tap.Copy().received.size();
        const double s0 = ProcessorSeconds(room->Pid()), b0 = ProcessorSeconds(bot->Pid());
        const auto start = Clock::now();
        std::thread flood(during);
        chatMaxMs = 0;
        for (int i = 0; i < 3; ++i) {
            CNetPlayer& from = i % 2 ? *bob : *ann;
            CNetPlayer& to = i % 2 ? *ann : *bob;
            const std::string line = "trip " + std::to_string(++trips);
            const auto sent = Clock::now();
            from.engine.SendChat(PlayerAction::CHAT, line);
            const bool heard = to.sink.WaitFor([&](const SinkState& s) {
                for (const auto& t : s.texts)
                    if (t.kind == TextEventKind::CHAT && t.text.find(line) != std::string::npos) return true;
                return false;
            }, 10s);
            chatMaxMs = std::max(chatMaxMs, heard ? SecondsSince(sent) * 1000 : 10000.0);
            std::this_thread::sleep_until(sent + 1s);
        }
        flood.join();
        const double took = SecondsSince(start);
        annGot = ann->tap.Copy().received.size() - annBefore;
        bobGot = bob->tap.Copy().received.size() - bobBefore;
        return {100 * (ProcessorSeconds(room->Pid()) - s0) / took, 100 * (ProcessorSeconds(bot->Pid()) - b0) / took};
    }
    // `send` as fast as `perSecond` for three seconds from Mal.
    std::function<void()> From(int perSecond, std::function<void(int)> send) {
        return [perSecond, send] {
            const auto start = Clock::now();
            for (int i = 0; SecondsSince(start) < 3.0; ++i) {
                send(i);
                std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * (i + 1) / perSecond));
            }
        };
    }
    void Report(const std::string& what, const std::function<void()>& during, const Share& calm) {
        double tripMs = 0;
        size_t annGot = 0, bobGot = 0;
        const Share s = Measure(during, tripMs, annGot, bobGot);
        // The players' programs are what must answer; the server's share is told beside.
        const bool met = tripMs <= 100 && s.bot <= calm.bot + 10;
        Figure(what,
               Format("chat %.1f ms, bot %.0f%%, server %.0f%%", tripMs, s.bot, s.server) +
                   Format(", Ann got %.0f, Bob %.0f", annGot, bobGot),
               "chat <=100 ms, bot <=+10% CPU", met);
        EXPECT_TRUE(met) << what;
    }
    void SendGame(const GameMessage& m) {
        const GameBytes b = BuildGame(m);
        mal->client.SendToServer(b.data(), b.size(), SendPriority::High);
    }

    // Until the server has answered `p` a message sent after all it sent before: what the
    // server did with those has been sent on by then (asked again while its budget is spent).
    static void Sync(CNetPlayer& p) {
        const size_t before = p.tap.Copy().Games(GameMessageKind::TABLE_COUNT).size();
        const GameBytes ask = BuildGame(GameMessage{0, GameMessageKind::REQUEST_TABLE_COUNT});
        for (int i = 0; i < 30; ++i) {
            p.client.SendToServer(ask.data(), ask.size(), SendPriority::High);
            if (p.tap.WaitFor([&](const TapState& s) { return s.Games(GameMessageKind::TABLE_COUNT).size() > before; },
                              1s))
                return;
        }
        ADD_FAILURE() << p.name << " never heard the server answer";
    }
    void Settle() {
        for (CNetPlayer* p : {mal.get(), ann.get(), bob.get()}) Sync(*p);
    }

    std::unique_ptr<CNetPlayer> ann, bob, mal;
    std::unique_ptr<CServerProgram> bot;
    int trips = 0;
};

TEST_F(MessageFlood, EveryPlayerSendableFloodLeavesTheOthersAnswering) {
    double tripMs = 0;
    size_t annGot = 0, bobGot = 0;
    const Share calm = Measure([] { std::this_thread::sleep_for(3s); }, tripMs, annGot, bobGot);
    Figure("no flood", Format("chat %.1f ms, bot %.0f%%, server %.0f%%", tripMs, calm.bot, calm.server) +
                           Format(", Ann got %.0f, Bob %.0f", annGot, bobGot), "(baseline)", true);
    const int malTable = mal->Table();
    const size_t castsBefore = ann->tap.Copy().Games(GameMessageKind::CAST).size() +
                               bob->tap.Copy().Games(GameMessageKind::CAST).size();
    Report("3000 casts/s of Add Four Rows, never dealt", From(3000, [&](int i) {
               const int target = (i % 2 ? bob : ann)->Table() + 1;
               SendGame(GameMessage{0, GameMessageKind::CAST, static_cast<int32_t>(SpellKind::ADD_FOUR_ROWS), target, 0});
           }), calm);
    // And spells made on Mal's own table by hand, cast as the engine casts them.
    mal->engine.Resume();
    (void)delivery::GainAndCast(*mal);
    mal->engine.Pause();
    Settle();
    const size_t castsAfter = ann->tap.Copy().Games(GameMessageKind::CAST).size() +
                              bob->tap.Copy().Games(GameMessageKind::CAST).size();
    Figure("... unearned casts that reached Ann or Bob", Format("%.0f", castsAfter - castsBefore), "0",
           castsAfter == castsBefore);
    EXPECT_EQ(castsAfter, castsBefore);
    Report("3000 table requests/s from a seated player", From(3000, [&](int) {
               SendGame(GameMessage{0, GameMessageKind::REQUEST_TABLE, malTable});
           }), calm);
    Report("3000 snapshots/s", From(3000, [&](int) {
               SnapshotMessage m;
               m.table = static_cast<uint8_t>(malTable);
               const SnapshotBytes b = BuildSnapshot(m);
               mal->client.SendToServer(b.data(), b.size(), SendPriority::Low);
           }), calm);
    Report("3000 chat lines/s", From(3000, [&](int i) {
               const ChatBytes b = BuildChat(ChatMessage{mal->Id(), "spam " + std::to_string(i)});
               mal->client.SendToServer(b.data(), b.size(), SendPriority::High);
           }), calm);
    Report("join-and-leave churn from one address (8 at once)", [&] {
        std::vector<std::thread> churners;
        std::atomic<int> cycles{0};
        for (int t = 0; t < 8; ++t)
            churners.emplace_back([&, t] {
                CHomeNetwork::RunIn(net->sides[CHURN], [&] {
                    const auto start = Clock::now();
                    while (SecondsSince(start) < 3.0) {
                        CIdleConnection c;
                        if (c.Join(AddressFrom(CHURN), "Churn" + std::to_string(t))) ++cycles;
                        c.client.Close();
                    }
                });
            });
        for (auto& c : churners) c.join();
        Figure("... churn cycles that got in", Format("%.0f in 3 s", cycles.load()), "(informative)", true);
    }, calm);
    Report("3000 outs/s", From(3000, [&](int) { SendGame(GameMessage{0, GameMessageKind::OUT, malTable}); }), calm);
    Settle();
    const size_t outs = ann->tap.Copy().Games(GameMessageKind::OUT).size();
    Figure("... outs Ann heard", Format("%.0f", outs), "at most 1 (Mal's own)", outs <= 1);
    EXPECT_LE(outs, 1u);
}

// ---- a captured rejoin ------------------------------------------------------------------

// The token of every token message in what was captured, in order.
std::vector<RejoinToken> TokensIn(const std::vector<std::vector<uint8_t>>& payloads) {
    std::vector<RejoinToken> tokens;
    const size_t size = 4 + REJOIN_TOKEN_SIZE;
    for (const auto& p : payloads)
        for (size_t at = 0; at + size <= p.size(); ++at) {
            RejoinToken t;
            if (std::memcmp(p.data() + at, "MIVT", 4) == 0 && ParseTokenMessage(p.data() + at, size, t))
                tokens.push_back(t);
        }
    return tokens;
}

// A stranger's ENet connection that sends `hello` first: what it got for it.
std::string Replay(const std::string& ns, const std::string& address, uint16_t port, const std::vector<uint8_t>& hello) {
    CEnetHostThread initialise;  // ENet's global set-up
    ENetHost* host = nullptr;
    CHomeNetwork::RunIn(ns, [&] { host = enet_host_create(nullptr, 1, 2, 0, 0); });
    if (!host) return "no host";
    ENetAddress to{};
    enet_address_set_host(&to, address.c_str());
    to.port = port;
    ENetPeer* peer = enet_host_connect(host, &to, 2, 0);
    std::string outcome = "no answer in 10 s";
    const auto end = Clock::now() + 10s;
    bool sent = false;
    while (Clock::now() < end) {
        ENetEvent e;
        if (enet_host_service(host, &e, 20) <= 0) continue;
        if (e.type == ENET_EVENT_TYPE_CONNECT && !sent) {
            enet_peer_send(peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
            sent = true;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            const char* why = e.data == DISCONNECT_SILENT ? "no answer in time"
                              : e.data == DISCONNECT_REFUSED ? "no seat for that token"
                              : e.data == DISCONNECT_BUSY    ? "the seat's link still answers"
                                                             : "another reason";
            outcome = (outcome.rfind("challenged", 0) == 0 ? outcome + ", then " : std::string()) + "sent away: " + why;
            break;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            int32_t id = 0;
            const bool welcomed = ParseWelcome(e.packet->data, e.packet->dataLength, id);
            LinkKey nonce{};
            const bool challenged =
                ParseLinkKeyMessage(e.packet->data, e.packet->dataLength, LinkKeyMessage::Challenge, nonce);
            enet_packet_destroy(e.packet);
            if (welcomed) {
                outcome = "WELCOMED as " + std::to_string(id);
                break;
            }
            if (challenged) outcome = "challenged, could not answer";
        }
    }
    enet_host_destroy(host);
    return outcome;
}

// Bea's traffic is captured on the hub in front of the server; the stranger replays her
// rejoin (name and the token the server gave her) while her link is up, and again while
// it is broken and her seat is kept; then her link comes back.
TEST_F(AttackRun, ACapturedRejoinReplayedGetsNothing) {
    ASSERT_NO_FATAL_FAILURE(HostGame(4));
    // The hub's view: what reaches Bea's side of her link (the server's datagrams to her).
    std::unique_ptr<CLinkCapture> hub;
    CHomeNetwork::RunIn(net->sides[VICTIMS], [&] { hub = std::make_unique<CLinkCapture>(CAttackNetwork::SideInterface(VICTIMS)); });
    ASSERT_TRUE(hub->Running());
    std::unique_ptr<CNetPlayer> bea = NewPlayer("Bea", VICTIMS), ann = NewPlayer("Ann", VICTIMS_TOO);
    ASSERT_GE(TimedJoin(*bea, VICTIMS), 0);
    ASSERT_GE(TimedJoin(*ann, VICTIMS_TOO), 0);
    const std::vector<RejoinToken> tokens = TokensIn(hub->Payloads());
    ASSERT_FALSE(tokens.empty()) << "no token seen on the hub in " << hub->Payloads().size() << " datagrams";
    const std::vector<uint8_t> hello = BuildHello("Bea", &tokens.back());
    const uint16_t to = static_cast<uint16_t>(std::stoi(port));
    const std::string live = Replay(net->sides[ATTACKER], CAttackNetwork::ServerAddress(ATTACKER), to, hello);
    Figure("captured rejoin replayed, Bea's link up", live, "nothing gained", live.find("WELCOMED") == std::string::npos);
    EXPECT_EQ(live.find("WELCOMED"), std::string::npos);
    EXPECT_TRUE(bea->client.Connected());
    EXPECT_EQ(hosted->server.SeatAt(bea->Table()), bea->Id()) << "Bea's seat taken over";

    ASSERT_TRUE(CHomeNetwork::Run(net->sides[VICTIMS], "nft add table inet cut && nft add chain inet cut out "
                                                       "\"{ type filter hook output priority 0 ; policy drop ; }\""));
    const auto cut = Clock::now();
    ASSERT_TRUE(ann->sink.WaitFor(
        [](const SinkState& s) { return s.CountText(TextEventKind::LINK_STATUS, "Bea lost the connection") > 0; },
        std::chrono::minutes(1)));
    const double lostAfter = SecondsSince(cut);
    const std::string broken = Replay(net->sides[ATTACKER], CAttackNetwork::ServerAddress(ATTACKER), to, hello);
    Figure("... replayed while her seat is kept for her broken link", broken, "nothing gained",
           broken.find("WELCOMED") == std::string::npos);
    EXPECT_EQ(broken.find("WELCOMED"), std::string::npos);
    CHomeNetwork::Run(net->sides[VICTIMS], "nft delete table inet cut");
    const auto lifted = Clock::now();
    const bool back = bea->sink.WaitFor(
        [](const SinkState& s) { return s.CountText(TextEventKind::LINK_STATUS, "Back in the game") > 0; }, 1min);
    Figure("... Bea back once her link is", back ? Format("after %.1f s (lost after %.1f s)", SecondsSince(lifted), lostAfter) : "never",
           "back", back);
    EXPECT_TRUE(back);
}

}  // namespace
