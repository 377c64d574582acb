// SPDX-License-Identifier: GPL-3.0-or-later
// The ENet transport for real, over 127.0.0.1: one server and several clients in this
// process, plus a hand-driven raw ENet peer where a misbehaving player is needed.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CEnetHostThread.h"
#include "CTransportClient.h"
#include <sodium.h>
#include "CTransportServer.h"

namespace {

using namespace std::chrono_literals;
constexpr auto WAIT = 5s;

// Polls what no handler event announces (another thread's counter) until it holds.
template <typename Pred>
bool PollUntil(Pred pred, std::chrono::milliseconds timeout = 3 * WAIT) {
    for (const auto end = std::chrono::steady_clock::now() + timeout; !pred();) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Short timeouts so that silent peers are noticed quickly.
TransportLimits QuickLimits() {
    TransportLimits l;
    l.peerTimeoutMinMs = 300;
    l.peerTimeoutMaxMs = 1000;
    l.helloTimeoutMs = 500;
    return l;
}

std::vector<uint8_t> Message(uint32_t tag, size_t size = 8) {
    std::vector<uint8_t> b(size, 0xAB);
    std::memcpy(b.data(), &tag, sizeof tag);
    return b;
}

uint32_t TagOf(const std::vector<uint8_t>& b) {
    uint32_t tag = 0;
    if (b.size() >= 4) std::memcpy(&tag, b.data(), 4);
    return tag;
}

// Waits on a condition over recorded events.
class Recorder {
public:
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds timeout = WAIT) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return pred(); });
    }

protected:
    template <typename F>
    void Record(F f) {
        {
            std::scoped_lock lock(mutex);
            f();
        }
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
};

struct ServerEvent {
    enum Kind { Arrived, Left, Received } kind;
    int32_t id;
    std::string name;
    std::vector<uint8_t> bytes;
};

class RecordingServer : public IServerHandler, public Recorder {
public:
    void OnPlayerArrived(int32_t id, const std::string& name) override {
        Record([&] { events.push_back({ServerEvent::Arrived, id, name, {}}); });
    }
    void OnPlayerLeft(int32_t id) override {
        Record([&] { events.push_back({ServerEvent::Left, id, "", {}}); });
    }
    void OnReceive(int32_t id, const uint8_t* data, size_t size) override {
        Record([&] { events.push_back({ServerEvent::Received, id, "", {data, data + size}}); });
    }
    size_t Count(ServerEvent::Kind kind) {  // under the recorder's lock (inside WaitFor)
        size_t n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    size_t CountNow(ServerEvent::Kind kind) {
        std::scoped_lock lock(mutex);
        return Count(kind);
    }
    std::vector<ServerEvent> Snapshot() {
        std::scoped_lock lock(mutex);
        return events;
    }
    std::vector<ServerEvent> events;
};

class RecordingClient : public ISessionHandler, public Recorder {
public:
    void OnSessionMessage(const uint8_t* data, size_t size) override {
        Record([&] { messages.emplace_back(data, data + size); });
    }
    void OnConnectionLost() override {
        Record([&] { ++lost; });
    }
    std::vector<std::vector<uint8_t>> messages;
    int lost = 0;
};

// Connects and waits for the completion notice.
ConnectResult ConnectAndWait(CTransportClient& client, const std::string& address,
                             const std::string& name) {
    auto done = std::make_shared<std::promise<ConnectResult>>();
    std::future<ConnectResult> result = done->get_future();
    if (!client.Connect(address, name, [done](ConnectResult r) { done->set_value(r); }))
        return ConnectResult::Failed;
    if (result.wait_for(3 * WAIT) != std::future_status::ready) {
        ADD_FAILURE() << "no completion notice";
        return ConnectResult::Failed;
    }
    return result.get();
}

// A bare ENet peer that speaks our handshake only as far as a test wants it to.
class RawPeer {
public:
    explicit RawPeer(uint16_t port) {
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        peer = enet_host_connect(host, &to, 2, 0);
        connected = ServiceUntil([&](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_CONNECT; });
    }
    ~RawPeer() { enet_host_destroy(host); }  // no disconnect is sent: the peer just falls silent
    void Send(const std::vector<uint8_t>& bytes, uint8_t channel = 0) {
        enet_peer_send(peer, channel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
    // Services the host until `pred` holds for an event (true) or the time is up (false).
    template <typename Pred>
    bool ServiceUntil(Pred pred, std::chrono::milliseconds timeout = WAIT) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            ENetEvent e;
            if (enet_host_service(host, &e, 10) > 0) {
                if (e.type == ENET_EVENT_TYPE_DISCONNECT) lastDisconnect = e.data;
                const bool hit = pred(e);
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
                if (hit) return true;
            }
        }
        return false;
    }
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    uint32_t lastDisconnect = 0;
};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(server.Host(ANY_FREE_PORT, "Test Game"), 0); }

    std::string Address() const { return server.LocalAddress(); }

    int32_t ArrivedId(const std::string& name) {
        for (const auto& e : handler.Snapshot())
            if (e.kind == ServerEvent::Arrived && e.name == name) return e.id;
        return 0;
    }

    RecordingServer handler;
    TransportLimits limits = QuickLimits();
    CTransportServer server{handler, limits};
};

TEST_F(TransportTest, PlayersArriveByNameWithDistinctNonZeroIds) {
    RecordingClient ha, hb, hc;
    CTransportClient a(ha, limits), b(hb, limits), c(hc, limits);
    ASSERT_EQ(ConnectAndWait(a, Address(), "Ann"), ConnectResult::Connected);
    ASSERT_EQ(ConnectAndWait(b, Address(), "Bob"), ConnectResult::Connected);
    ASSERT_EQ(ConnectAndWait(c, Address(), "Cyd"), ConnectResult::Connected);
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Arrived) == 3; }));

    std::set<int32_t> ids;
    for (auto [client, name] : {std::pair{&a, "Ann"}, {&b, "Bob"}, {&c, "Cyd"}}) {
        const int32_t id = ArrivedId(name);
        EXPECT_NE(id, 0) << name;
        EXPECT_EQ(id, client->PlayerId()) << name;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(server.PlayerCount(), 3u);
}

TEST_F(TransportTest, MessagesKeepTheirOrderPerPriorityBothWays) {
    RecordingClient ha, hb, hc;
    CTransportClient a(ha, limits), b(hb, limits), c(hc, limits);
    for (auto* cl : {&a, &b, &c}) ASSERT_EQ(ConnectAndWait(*cl, Address(), "P"), ConnectResult::Connected);

    // Client to server: high and low interleaved; each priority must arrive in sending order.
    constexpr uint32_t COUNT = 200;
    for (uint32_t i = 0; i < COUNT; ++i) {
        const auto m = Message(i);
        a.SendToServer(m.data(), m.size(), i % 2 ? SendPriority::Low : SendPriority::High);
    }
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Received) == COUNT; }));
    uint32_t nextEven = 0, nextOdd = 1;
    for (const auto& e : handler.Snapshot()) {
        if (e.kind != ServerEvent::Received) continue;
        EXPECT_EQ(e.id, a.PlayerId());
        uint32_t& expected = TagOf(e.bytes) % 2 ? nextOdd : nextEven;
        EXPECT_EQ(TagOf(e.bytes), expected);
        expected += 2;
    }

    // Server to one player, then to all: the one-player message reaches only b.
    const auto toB = Message(7777);
    server.SendTo(b.PlayerId(), toB.data(), toB.size(), SendPriority::High);
    for (uint32_t i = 0; i < 20; ++i) {
        const auto m = Message(i);
        server.SendToAll(m.data(), m.size(), i < 10 ? SendPriority::Normal : SendPriority::High);
    }
    for (auto* h : {&ha, &hb, &hc}) {
        const size_t expected = h == &hb ? 21 : 20;
        ASSERT_TRUE(h->WaitFor([&] { return h->messages.size() == expected; }));
    }
    EXPECT_EQ(TagOf(hb.messages.front()), 7777u);
    for (auto* h : {&ha, &hc}) {
        std::vector<uint32_t> normal, high;
        for (const auto& m : h->messages) (TagOf(m) < 10 ? normal : high).push_back(TagOf(m));
        EXPECT_EQ(normal, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(high, (std::vector<uint32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    }
}

TEST_F(TransportTest, DepartureOnCloseAndOnAPeerThatFallsSilent) {
    RecordingClient ha;
    CTransportClient a(ha, limits);
    ASSERT_EQ(ConnectAndWait(a, Address(), "Ann"), ConnectResult::Connected);
    const int32_t annId = a.PlayerId();
    {
        RawPeer ghost(server.Port());
        ASSERT_TRUE(ghost.connected);
        ghost.Send(BuildHello("Ghost"));
        ASSERT_TRUE(ghost.ServiceUntil([](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_RECEIVE; }));
    }  // destroyed without a word to the server
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Left) == 1; }));
    const int32_t ghostId = ArrivedId("Ghost");
    EXPECT_EQ(handler.Snapshot().back().id, ghostId);

    a.Close();
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Left) == 2; }));
    EXPECT_EQ(handler.Snapshot().back().id, annId);
    EXPECT_TRUE(ha.WaitFor([&] { return ha.lost == 0; }, 0ms));  // leaving on purpose is no loss
    EXPECT_EQ(server.PlayerCount(), 0u);
}

TEST_F(TransportTest, ClientNoticesAServerThatFallsSilent) {
    // A bare ENet server that welcomes the client and then vanishes without a disconnect.
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    ENetHost* raw = enet_host_create(&any, 1, 2, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress bound{};
    enet_socket_get_address(raw->socket, &bound);

    RecordingClient h;
    CTransportClient client(h, limits);
    std::promise<ConnectResult> done;
    ASSERT_TRUE(client.Connect("127.0.0.1:" + std::to_string(bound.port), "Ann",
                               [&](ConnectResult r) { done.set_value(r); }));
    bool welcomed = false;
    for (auto end = std::chrono::steady_clock::now() + WAIT; !welcomed && std::chrono::steady_clock::now() < end;) {
        ENetEvent e;
        if (enet_host_service(raw, &e, 10) <= 0) continue;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            std::string name;
            EXPECT_TRUE(ParseHello(e.packet->data, e.packet->dataLength, name));
            EXPECT_EQ(name, "Ann");
            enet_packet_destroy(e.packet);
            const auto welcome = BuildWelcome(4242);
            enet_peer_send(e.peer, 0, enet_packet_create(welcome.data(), welcome.size(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(raw);
            welcomed = true;
        }
    }
    ASSERT_TRUE(welcomed);
    auto result = done.get_future();
    ASSERT_EQ(result.wait_for(WAIT), std::future_status::ready);
    EXPECT_EQ(result.get(), ConnectResult::Connected);
    EXPECT_EQ(client.PlayerId(), 4242);
    enet_host_destroy(raw);

    ASSERT_TRUE(h.WaitFor([&] { return h.lost == 1; }));
    EXPECT_FALSE(client.Connected());
    const auto m = Message(1);
    client.SendToServer(m.data(), m.size(), SendPriority::High);  // quietly nothing
}

TEST_F(TransportTest, OversizedPacketsAreDroppedAndTheGameGoesOn) {
    RecordingClient ha;
    CTransportClient a(ha, limits);
    ASSERT_EQ(ConnectAndWait(a, Address(), "Ann"), ConnectResult::Connected);

    // A hostile peer sends more than a packet may hold: it is never assembled.
    RawPeer rogue(server.Port());
    ASSERT_TRUE(rogue.connected);
    rogue.Send(BuildHello("Rogue"));
    rogue.Send(Message(1, limits.maxPacketSize + 1));
    rogue.ServiceUntil([](const ENetEvent&) { return false; }, 300ms);

    // Our own sides refuse to send one at all; what follows still arrives.
    const auto big = Message(2, limits.maxPacketSize + 1);
    const auto small = Message(3);
    a.SendToServer(big.data(), big.size(), SendPriority::High);
    a.SendToServer(small.data(), small.size(), SendPriority::High);
    server.SendToAll(big.data(), big.size(), SendPriority::High);
    server.SendToAll(small.data(), small.size(), SendPriority::High);

    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Received) >= 1; }));
    ASSERT_TRUE(ha.WaitFor([&] { return !ha.messages.empty(); }));
    std::this_thread::sleep_for(100ms);
    for (const auto& e : handler.Snapshot())
        if (e.kind == ServerEvent::Received) {
            EXPECT_EQ(e.bytes, small);
        }
    EXPECT_EQ(handler.CountNow(ServerEvent::Received), 1u);
    EXPECT_TRUE(ha.WaitFor([&] { return ha.messages == std::vector<std::vector<uint8_t>>{small}; }, 0ms));
}

TEST_F(TransportTest, APeerThatSkipsTheHelloNeverArrives) {
    RawPeer rogue(server.Port());
    ASSERT_TRUE(rogue.connected);
    rogue.Send(Message(6, 32));
    EXPECT_TRUE(rogue.ServiceUntil([](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_DISCONNECT; }));
    EXPECT_EQ(rogue.lastDisconnect, DISCONNECT_PROTOCOL);

    RawPeer mute(server.Port());  // connects and says nothing at all
    ASSERT_TRUE(mute.connected);
    EXPECT_TRUE(mute.ServiceUntil([](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_DISCONNECT; }));
    EXPECT_EQ(mute.lastDisconnect, DISCONNECT_SILENT);
    EXPECT_TRUE(handler.Snapshot().empty());
}

TEST(TransportLimitsTest, PlayersBeyondTheLimitAreRefusedUntilASeatFrees) {
    RecordingServer handler;
    TransportLimits limits = QuickLimits();
    limits.maxPlayers = 2;
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Small"), 0);

    RecordingClient ha, hb, hc;
    CTransportClient a(ha, limits), b(hb, limits), c(hc, limits);
    ASSERT_EQ(ConnectAndWait(a, server.LocalAddress(), "Ann"), ConnectResult::Connected);
    ASSERT_EQ(ConnectAndWait(b, server.LocalAddress(), "Bob"), ConnectResult::Connected);
    EXPECT_EQ(ConnectAndWait(c, server.LocalAddress(), "Cyd"), ConnectResult::Refused);
    EXPECT_FALSE(c.Connected());

    a.Close();
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Left) == 1; }));
    EXPECT_EQ(ConnectAndWait(c, server.LocalAddress(), "Cyd"), ConnectResult::Connected);
    for (const auto& e : handler.Snapshot())
        if (e.kind == ServerEvent::Arrived) {
            EXPECT_NE(e.name, "") << "arrival without a name";
        }
}

TEST(TransportLimitsTest, APlayerTurnedAwayMayTryAgainTheMomentItHearsSo) {
    RecordingServer handler;
    TransportLimits limits = QuickLimits();
    limits.maxPlayers = 1;
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Tiny"), 0);
    RecordingClient ha, hb;
    CTransportClient a(ha, limits), b(hb, limits);
    ASSERT_EQ(ConnectAndWait(a, server.LocalAddress(), "Ann"), ConnectResult::Connected);

    // The transport's thread is held up after the refusal's notice, as on a busy machine:
    // the try that follows at once must be taken all the same.
    std::promise<ConnectResult> refused;
    ASSERT_TRUE(b.Connect(server.LocalAddress(), "Bob", [&](ConnectResult r) {
        refused.set_value(r);
        std::this_thread::sleep_for(100ms);
    }));
    auto first = refused.get_future();
    ASSERT_EQ(first.wait_for(3 * WAIT), std::future_status::ready);
    ASSERT_EQ(first.get(), ConnectResult::Refused);
    EXPECT_EQ(ConnectAndWait(b, server.LocalAddress(), "Bob"), ConnectResult::Refused);
}

TEST_F(TransportTest, ClosingTheHostDeliversWhatWasQueuedThenEndsEveryConnection) {
    RecordingClient ha, hb;
    CTransportClient a(ha, limits), b(hb, limits);
    ASSERT_EQ(ConnectAndWait(a, Address(), "Ann"), ConnectResult::Connected);
    ASSERT_EQ(ConnectAndWait(b, Address(), "Bob"), ConnectResult::Connected);
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Arrived) == 2; }));

    const auto stop = BuildGame(GameMessage{0, GameMessageKind::STOP});
    server.SendToAll(stop.data(), stop.size(), SendPriority::High);
    server.Close();

    for (auto* h : {&ha, &hb}) {
        ASSERT_TRUE(h->WaitFor([&] { return h->lost == 1; }));
        ASSERT_EQ(h->messages.size(), 1u);
        EXPECT_TRUE(std::equal(stop.begin(), stop.end(), h->messages[0].begin()));
    }
    EXPECT_EQ(handler.CountNow(ServerEvent::Left), 2u);
}

TEST(TransportConnectTest, UnusableAddressesAndMissingHostsFail) {
    RecordingClient h;
    TransportLimits limits = QuickLimits();
    CTransportClient client(h, limits);
    for (const char* bad : {"", ":2400", "127.0.0.1:99999", "127.0.0.1:port"})
        EXPECT_FALSE(client.Connect(bad, "Ann", [](ConnectResult) {})) << bad;

    // A port nobody listens on: ENet's own timeout ends the attempt, and says nobody answered.
    RecordingServer handler;
    uint16_t freePort = 0;
    {
        CTransportServer probe(handler, limits);
        ASSERT_EQ(probe.Host(ANY_FREE_PORT, "x"), 0);
        freePort = probe.Port();
    }
    EXPECT_EQ(ConnectAndWait(client, "127.0.0.1:" + std::to_string(freePort), "Ann"), ConnectResult::NoAnswer);
    EXPECT_EQ(ConnectAndWait(client, "no..such-host", "Ann"), ConnectResult::Failed);
}

TEST_F(TransportTest, ASecondHostOnATakenPortFails) {
    RecordingServer other;
    CTransportServer second(other, limits);
    EXPECT_LT(second.Host(server.Port(), "Twin"), 0);
    EXPECT_LT(server.Host(ANY_FREE_PORT, "Again"), 0);  // already hosting
}

// Echoes every message back to its sender from inside the delivery, as the game server
// answers from the transport's thread.
class EchoingServer : public RecordingServer {
public:
    void OnReceive(int32_t id, const uint8_t* data, size_t size) override {
        RecordingServer::OnReceive(id, data, size);
        if (transport) transport->SendTo(id, data, size, SendPriority::High);
    }
    IServerTransport* transport = nullptr;
};

TEST(TransportBusyTest, SendsKeepTheirOrderWhetherTheyLeaveAtOnceOrWaitForTheThread) {
    // Both sides busy at once: the client's thread delivering echoes while the test thread
    // sends, the server's thread echoing while another thread streams to everybody. Some
    // sends leave from their caller, some wait for the service thread; none may overtake.
    EchoingServer handler;
    TransportLimits limits = QuickLimits();
    CTransportServer server(handler, limits);
    handler.transport = &server;
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Busy"), 0);
    RecordingClient h;
    CTransportClient client(h, limits);
    ASSERT_EQ(ConnectAndWait(client, server.LocalAddress(), "Ann"), ConnectResult::Connected);
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Arrived) == 1; }));

    constexpr uint32_t ECHOES = 1500, STREAM = 800, STREAM_TAG = 100000;
    std::thread streamer([&] {
        for (uint32_t i = 0; i < STREAM; ++i) {
            const auto m = Message(STREAM_TAG + i);
            server.SendToAll(m.data(), m.size(), SendPriority::High);
        }
    });
    for (uint32_t i = 0; i < ECHOES; ++i) {
        const auto m = Message(i);
        client.SendToServer(m.data(), m.size(), SendPriority::High);
    }
    streamer.join();

    ASSERT_TRUE(h.WaitFor([&] { return h.messages.size() == ECHOES + STREAM; }, 3 * WAIT))
        << h.messages.size();
    uint32_t nextEcho = 0, nextStream = STREAM_TAG;
    for (const auto& m : h.messages) {
        uint32_t& expected = TagOf(m) >= STREAM_TAG ? nextStream : nextEcho;
        ASSERT_EQ(TagOf(m), expected);
        ++expected;
    }
    uint32_t nextAtServer = 0;
    for (const auto& e : handler.Snapshot())
        if (e.kind == ServerEvent::Received) {
            EXPECT_EQ(TagOf(e.bytes), nextAtServer++);
        }
    EXPECT_EQ(nextAtServer, ECHOES);
}

// Blocks inside the delivery until the test opens the gate, as a handler waiting for a
// lock that the sending thread holds.
class GatedServer : public RecordingServer {
public:
    void OnReceive(int32_t id, const uint8_t* data, size_t size) override {
        entered = true;
        std::scoped_lock wait(gate);
        RecordingServer::OnReceive(id, data, size);
    }
    std::mutex gate;
    std::atomic<bool> entered{false};
};

TEST(TransportBusyTest, ASendNeverWaitsForAThreadStuckInItsHandler) {
    GatedServer handler;
    TransportLimits limits = QuickLimits();
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Gate"), 0);
    RecordingClient h;
    CTransportClient client(h, limits);
    ASSERT_EQ(ConnectAndWait(client, server.LocalAddress(), "Ann"), ConnectResult::Connected);
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Arrived) == 1; }));

    std::unique_lock closed(handler.gate);
    const auto knock = Message(1);
    client.SendToServer(knock.data(), knock.size(), SendPriority::High);
    ASSERT_TRUE(PollUntil([&] { return handler.entered.load(); }));
    // The service thread holds the host and waits for us: the send must queue, not wait.
    const auto reply = Message(2);
    auto sent = std::async(std::launch::async,
                           [&] { server.SendToAll(reply.data(), reply.size(), SendPriority::High); });
    // (The service thread stays held until we let go: a send that waited would never return.)
    const bool returned = sent.wait_for(3 * WAIT) == std::future_status::ready;
    closed.unlock();
    EXPECT_TRUE(returned);
    sent.wait();
    ASSERT_TRUE(h.WaitFor([&] { return h.messages.size() == 1; }));
    EXPECT_EQ(TagOf(h.messages[0]), 2u);
}

TEST(EnetHostThreadTest, AnIdleHostSleepsBetweenBeats) {
    std::atomic<int> rounds{0};
    CEnetHostThread loop;
    CEnetHostThread::Hooks hooks;
    hooks.create = [] { return enet_host_create(nullptr, 1, 1, 0, 0); };
    hooks.onTick = [&](ENetHost*) { ++rounds; };
    ASSERT_TRUE(loop.Start(std::move(hooks)));

    const auto start = std::chrono::steady_clock::now();
    const int before = rounds;
    // At least 300 ms and at least one beat, however long the thread waits for a core.
    while (std::chrono::steady_clock::now() - start < 300ms ||
           (rounds == before && std::chrono::steady_clock::now() - start < 3 * WAIT))
        std::this_thread::sleep_for(10ms);
    const int during = rounds - before;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(during, 1);  // the hooks' deadlines are still looked at
    EXPECT_LE(during, ms / CEnetHostThread::IDLE_TICK_MS + 2);  // and nothing spins

    // A posted command wakes it at once, not at the next beat.
    std::promise<void> ran;
    loop.Post([&](ENetHost*) { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(WAIT), std::future_status::ready);
}

TEST(EnetHostThreadTest, TheSleepEndsWhenEnetHasSomethingDue) {
    ENetHost* lone = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(CEnetHostThread::MsUntilDue(lone, 1234), 1234);  // nobody to ping or resend to
    enet_host_destroy(lone);

    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    ENetHost* far = enet_host_create(&any, 1, 1, 0, 0);
    ENetHost* near = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_TRUE(far && near);
    ENetAddress to{};
    enet_socket_get_address(far->socket, &to);
    enet_address_set_host(&to, "127.0.0.1");
    ENetPeer* peer = enet_host_connect(near, &to, 1, 0);
    // Both ends serviced by hand until everything is acknowledged.
    const auto settle = [&] {
        ENetEvent e;
        for (int i = 0; i < 50; ++i) {
            for (ENetHost* h : {far, near})
                while (enet_host_service(h, &e, 0) > 0)
                    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            std::this_thread::sleep_for(2ms);
        }
    };
    settle();
    ASSERT_EQ(peer->state, ENET_PEER_STATE_CONNECTED);
    constexpr uint32_t PING_MS = 3000;
    enet_peer_ping_interval(peer, PING_MS);

    // Quiet: the next ping.
    const int quiet = CEnetHostThread::MsUntilDue(near, 10000);
    EXPECT_GT(quiet, static_cast<int>(PING_MS) - 500);
    EXPECT_LE(quiet, static_cast<int>(PING_MS));
    EXPECT_EQ(CEnetHostThread::MsUntilDue(near, 100), 100);

    // A packet out and not yet acknowledged: its resend comes well before the ping.
    const uint8_t byte = 1;
    enet_peer_send(peer, 0, enet_packet_create(&byte, 1, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(near);
    EXPECT_LT(CEnetHostThread::MsUntilDue(near, 10000), quiet - 500);

    settle();
    EXPECT_GT(CEnetHostThread::MsUntilDue(near, 10000), static_cast<int>(PING_MS) - 500);
    enet_host_destroy(near);
    enet_host_destroy(far);
}

}  // namespace

namespace {

// A flood of ENet connects from one address other than the players' (127.0.0.2: the whole
// of 127/8 reaches this machine). Each of its peers connects and never says hello; every
// peer that is let go connects again at once. With `handshake` false it never answers the
// server's half of the handshake, and connects afresh every few milliseconds, as forged
// sources would.
class ConnectFlood {
public:
    ConnectFlood(uint16_t port, size_t peers, bool handshake, const char* source = "127.0.0.2")
        : handshake(handshake) {
        ENetAddress from{};
        enet_address_set_host(&from, source);
        host = enet_host_create(&from, peers, 2, 0, 0);
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        if (!host) return;
        for (size_t i = 0; i < peers; ++i) enet_host_connect(host, &to, 2, 0);
        enet_host_flush(host);
        thread = std::thread([this] { this->handshake ? Run() : Forge(); });
    }
    ~ConnectFlood() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (host) enet_host_destroy(host);
    }
    bool Ready() const { return host != nullptr; }
    std::atomic<int> connects{0}, silentDrops{0}, mostAtOnce{0};

private:
    void Run() {
        int now = 0;
        while (!stop) {
            ENetEvent e;
            while (enet_host_service(host, &e, 5) > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    ++connects;
                    mostAtOnce = std::max(mostAtOnce.load(), ++now);
                } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                    if (e.data == DISCONNECT_SILENT) {
                        ++silentDrops;
                        --now;
                    }
                    enet_host_connect(host, &to, 2, 0);  // and again
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(e.packet);
                }
            }
        }
    }
    // Nothing is read: every connect's first datagram goes out, and nothing after it.
    void Forge() {
        while (!stop) {
            std::this_thread::sleep_for(20ms);
            for (size_t i = 0; i < host->peerCount; ++i) enet_peer_reset(&host->peers[i]);
            for (size_t i = 0; i < host->peerCount; ++i) enet_host_connect(host, &to, 2, 0);
            enet_host_flush(host);
        }
    }
    const bool handshake;
    ENetHost* host = nullptr;
    ENetAddress to{};
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace

TEST(TransportFloodTest, ConnectsFromOneAddressHoldAFewPlacesAndGoWithoutAHello) {
    RecordingServer handler;
    TransportLimits limits;  // the game's own
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Flooded"), 0);
    ConnectFlood flood(server.Port(), 64, true);
    ASSERT_TRUE(flood.Ready());
    ASSERT_TRUE(PollUntil([&] { return flood.connects >= static_cast<int>(limits.pendingPerAddress); }));

    RecordingClient ha;
    CTransportClient ann(ha, limits);
    EXPECT_EQ(ConnectAndWait(ann, server.LocalAddress(), "Ann"), ConnectResult::Connected);
    // The silent ones are let go after the hello deadline; never more than a few at once.
    ASSERT_TRUE(PollUntil([&] { return flood.silentDrops >= static_cast<int>(limits.pendingPerAddress); }));
    EXPECT_LE(flood.mostAtOnce, static_cast<int>(limits.pendingPerAddress));
    RecordingClient hb;
    CTransportClient bob(hb, limits);
    EXPECT_EQ(ConnectAndWait(bob, server.LocalAddress(), "Bob"), ConnectResult::Connected);
    EXPECT_EQ(handler.CountNow(ServerEvent::Arrived), 2u);  // the flood never arrives
    EXPECT_TRUE(ann.Connected());
    EXPECT_GT(server.ConnectsDropped(), 0u);
}

// Handshakes that never complete, from many addresses at once: without the cookie they
// would hold every place ENet has. A player who answers the cookie gets in; a program
// that cannot is turned away only while the flood lasts.
TEST(TransportFloodTest, HalfOpenFloodsFromManyAddressesKeepNobodyOut) {
    RecordingServer handler;
    TransportLimits limits;
    limits.maxPlayers = 4;  // 8 places in ENet, fewer than the flood's sources
    limits.cookieHoldMs = 300;
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Half open"), 0);
    std::vector<std::unique_ptr<ConnectFlood>> floods;
    for (int i = 1; i <= 12; ++i) {
        const std::string source = "127.0.1." + std::to_string(i);
        floods.push_back(std::make_unique<ConnectFlood>(server.Port(), 4, false, source.c_str()));
        ASSERT_TRUE(floods.back()->Ready());
    }
    // The flood is under way once the server turns connects away.
    ASSERT_TRUE(PollUntil([&] { return server.ConnectsDropped() > 0; }));

    RecordingClient ha;
    CTransportClient ann(ha, limits);
    EXPECT_EQ(ConnectAndWait(ann, server.LocalAddress(), "Ann"), ConnectResult::Connected);
    {
        RawPeer old(server.Port());  // knows nothing of cookies
        EXPECT_FALSE(old.connected);
    }
    floods.clear();
    // Once the flood has been over for the cookie's hold, such a program gets in again.
    bool gotIn = false;
    for (auto end = std::chrono::steady_clock::now() + 6 * WAIT; !gotIn && std::chrono::steady_clock::now() < end;)
        gotIn = RawPeer(server.Port()).connected;
    EXPECT_TRUE(gotIn);
}

// A server that keeps the seat of every player whose link breaks, and notes who came back.
class SeatKeepingServer : public RecordingServer {
public:
    bool OnPlayerLost(int32_t) override {
        Record([&] { ++lost; });
        return true;
    }
    void OnPlayerRejoined(int32_t id) override {
        Record([&] { rejoined.push_back(id); });
    }
    void OnRefused(const std::string&, const std::string& name, const char* why) override {
        Record([&] { refused.push_back(name + ": " + why); });
    }
    int lost = 0;
    std::vector<int32_t> rejoined;
    std::vector<std::string> refused;
};

// Says hello as `name` (with `token` for a rejoin) and waits for the welcome and its token:
// the player id, or 0 when the server let the peer go instead.
int32_t Greet(RawPeer& peer, const std::string& name, const RejoinToken* token, RejoinToken& given) {
    peer.Send(BuildHello(name, token));
    int32_t id = 0;
    bool gotToken = false;
    peer.ServiceUntil([&](const ENetEvent& e) {
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) return true;
        if (e.type != ENET_EVENT_TYPE_RECEIVE) return false;
        if (!ParseWelcome(e.packet->data, e.packet->dataLength, id))
            gotToken = ParseTokenMessage(e.packet->data, e.packet->dataLength, given) || gotToken;
        return id != 0 && gotToken;
    });
    return gotToken ? id : 0;
}

TEST(TransportRejoinTest, OnlyTheLatestTokenOfAKeptSeatTakesItBack) {
    SeatKeepingServer handler;
    CTransportServer server(handler, QuickLimits());
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Rejoin"), 0);
    RejoinToken annToken{}, bobToken{}, unused{};
    auto ann = std::make_unique<RawPeer>(server.Port());
    const int32_t annId = Greet(*ann, "Ann", nullptr, annToken);
    ASSERT_NE(annId, 0);
    {
        RawPeer bob(server.Port());
        ASSERT_NE(Greet(bob, "Bob", nullptr, bobToken), 0);
        enet_peer_disconnect(bob.peer, DISCONNECT_LEFT);  // Bob leaves: his token is spent
        bob.ServiceUntil([](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_DISCONNECT; });
    }
    ASSERT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Left) == 1; }));
    ann.reset();  // Ann's link breaks: her seat is kept
    ASSERT_TRUE(handler.WaitFor([&] { return handler.lost == 1; }));

    RejoinToken madeUp{}, nearlyAnn = annToken;
    madeUp.fill(0x5A);
    nearlyAnn[REJOIN_TOKEN_SIZE - 1] ^= 1;
    for (const auto& [why, token] : {std::pair{"made up", madeUp}, {"all zero", RejoinToken{}},
                                     {"one bit off", nearlyAnn}, {"of a player who left", bobToken}}) {
        RawPeer stranger(server.Port());
        ASSERT_TRUE(stranger.connected);
        EXPECT_EQ(Greet(stranger, "Ann", &token, unused), 0) << why;
        EXPECT_EQ(stranger.lastDisconnect, DISCONNECT_REFUSED) << why;
    }
    EXPECT_TRUE(handler.rejoined.empty());
    // Each one is told to the server, for its log.
    EXPECT_TRUE(handler.WaitFor([&] { return handler.refused.size() == 4; }));
    EXPECT_EQ(handler.refused.front(), "Ann: a rejoin for no seat kept");

    // Ann herself comes back, with a fresh token; the one she used is spent.
    RawPeer back(server.Port());
    RejoinToken fresh{};
    EXPECT_EQ(Greet(back, "Ann", &annToken, fresh), annId);
    EXPECT_NE(fresh, annToken);
    RawPeer replay(server.Port());
    EXPECT_EQ(Greet(replay, "Ann", &annToken, unused), 0);
    EXPECT_EQ(replay.lastDisconnect, DISCONNECT_REFUSED);
    EXPECT_TRUE(handler.WaitFor([&] { return handler.rejoined == std::vector<int32_t>{annId}; }));
    EXPECT_EQ(handler.CountNow(ServerEvent::Arrived), 2u);  // nobody else got a seat
}

// A copied token is worth nothing while its player's link still answers: the stranger is
// sent away to try later, and the player keeps playing.
TEST(TransportRejoinTest, ALiveLinkIsNeverReplaced) {
    SeatKeepingServer handler;
    CTransportServer server(handler, QuickLimits());
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Rejoin"), 0);
    RejoinToken annToken{}, unused{};
    {
        // Ann's token as a raw peer would see it: her own hello's answer.
        RawPeer annRaw(server.Port());
        ASSERT_NE(Greet(annRaw, "Ann", nullptr, annToken), 0);
        RawPeer thief(server.Port());
        EXPECT_EQ(Greet(thief, "Ann", &annToken, unused), 0);
        EXPECT_EQ(thief.lastDisconnect, DISCONNECT_BUSY);
        annRaw.Send(Message(7));
        EXPECT_TRUE(handler.WaitFor([&] { return handler.Count(ServerEvent::Received) == 1; }));
    }
    EXPECT_TRUE(handler.rejoined.empty());
}

// A player of a new program, as a raw peer: its hello carries its key, the welcome the
// server's, and both ends hold the agreed key.
struct KeyedPlayer {
    explicit KeyedPlayer(uint16_t port) : peer(std::make_unique<RawPeer>(port)) {}
    int32_t Join(const std::string& name) {
        crypto_kx_keypair(pk.data(), sk.data());
        peer->Send(BuildHello(name, nullptr, false, &pk));
        return AwaitWelcome();
    }
    int32_t AwaitWelcome() {
        int32_t id = 0;
        bool keyed = false;
        peer->ServiceUntil([&](const ENetEvent& e) {
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) return true;
            if (e.type != ENET_EVENT_TYPE_RECEIVE) return false;
            LinkKey serverKey{}, rx{};
            if (ParseWelcome(e.packet->data, e.packet->dataLength, id)) return false;
            ParseTokenMessage(e.packet->data, e.packet->dataLength, token);
            if (ParseLinkKeyMessage(e.packet->data, e.packet->dataLength, LinkKeyMessage::ServerKey, serverKey))
                keyed = crypto_kx_client_session_keys(rx.data(), key.data(), pk.data(), sk.data(), serverKey.data()) == 0;
            return id != 0 && keyed;
        });
        return keyed ? id : 0;
    }
    std::unique_ptr<RawPeer> peer;
    LinkKey pk{}, key{};
    std::array<uint8_t, 32> sk{};
    RejoinToken token{};
};

// Everything a rejoin puts on the wire, captured and sent again, gets nothing: the token
// only names the seat, and the challenge is new each time.
TEST(TransportRejoinTest, ACapturedRejoinReplayedGetsNothing) {
    SeatKeepingServer handler;
    CTransportServer server(handler, QuickLimits());
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Rejoin"), 0);
    KeyedPlayer ann(server.Port());
    const int32_t annId = ann.Join("Ann");
    ASSERT_NE(annId, 0);
    ann.peer.reset();  // the link breaks: the seat is kept
    ASSERT_TRUE(handler.WaitFor([&] { return handler.lost == 1; }));

    // The token alone, as an old program would send it, no longer takes a keyed seat.
    RejoinToken unused{};
    {
        RawPeer thief(server.Port());
        EXPECT_EQ(Greet(thief, "Ann", &ann.token, unused), 0);
    }
    // Ann's own rejoin, as it leaves her machine: the hello, then the answer to its challenge.
    LinkKey newPk{}, nonce{}, tag{};
    std::array<uint8_t, 32> newSk{};
    crypto_kx_keypair(newPk.data(), newSk.data());
    std::vector<uint8_t> answer;
    {
        KeyedPlayer back(server.Port());
        back.peer->Send(BuildHello("Ann", &ann.token, false, &newPk));
        ASSERT_TRUE(back.peer->ServiceUntil([&](const ENetEvent& e) {
            return e.type == ENET_EVENT_TYPE_RECEIVE &&
                   ParseLinkKeyMessage(e.packet->data, e.packet->dataLength, LinkKeyMessage::Challenge, nonce);
        }));
        crypto_auth(tag.data(), nonce.data(), nonce.size(), ann.key.data());
        answer = BuildLinkKeyMessage(LinkKeyMessage::Answer, tag);
        back.pk = newPk;
        back.sk = newSk;
        back.peer->Send(answer);
        EXPECT_EQ(back.AwaitWelcome(), annId) << "the owner takes her seat back";
        ASSERT_TRUE(handler.WaitFor([&] { return handler.rejoined.size() == 1u; }));
        back.peer.reset();  // and loses it again
        ASSERT_TRUE(handler.WaitFor([&] { return handler.lost == 2; }));
        // What was captured: the same hello and answer sent again, and the same answer
        // after a hello with her newest token (it travelled in clear too).
        for (const RejoinToken& named : {ann.token, back.token}) {
            RawPeer replay(server.Port());
            replay.Send(BuildHello("Ann", &named, false, &newPk));
            replay.Send(answer);
            EXPECT_TRUE(replay.ServiceUntil([](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_DISCONNECT; }));
            EXPECT_EQ(replay.lastDisconnect, DISCONNECT_REFUSED);
        }
        EXPECT_NE(back.token, ann.token);
    }
    EXPECT_EQ(handler.rejoined.size(), 1u);
    EXPECT_EQ(handler.CountNow(ServerEvent::Arrived), 1u);
}

TEST(TransportFloodTest, HellosFromOneAddressBeyondItsBudgetAreSentAwayToTryAgain) {
    RecordingServer handler;
    TransportLimits limits = QuickLimits();
    limits.joinBurst = 3;
    limits.joinsPerSecond = 0.01;
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Churn"), 0);
    RejoinToken unused{};
    for (int i = 0; i < 3; ++i) {
        RawPeer peer(server.Port());
        EXPECT_NE(Greet(peer, "P" + std::to_string(i), nullptr, unused), 0) << i;
    }
    RawPeer late(server.Port());
    EXPECT_EQ(Greet(late, "Late", nullptr, unused), 0);
    EXPECT_EQ(late.lastDisconnect, DISCONNECT_BUSY);
}

// Past its joins, an address that keeps connecting is told "busy" a few times a second;
// its other connects get no handshake (each would cost one only to be turned away).
TEST(TransportFloodTest, ConnectsPastAnAddresssJoinsGetNoHandshake) {
    RecordingServer handler;
    TransportLimits limits = QuickLimits();
    limits.joinBurst = 1;
    limits.joinsPerSecond = 0.01;
    limits.pendingPerAddress = 100;  // the handshake guard stays out of it
    limits.cookieThreshold = 0;
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Churn"), 0);
    RejoinToken unused{};
    RawPeer first(server.Port());
    EXPECT_NE(Greet(first, "First", nullptr, unused), 0);
    RawPeer told(server.Port());
    ASSERT_TRUE(told.connected) << "the next one is still answered";
    EXPECT_EQ(Greet(told, "Again", nullptr, unused), 0);
    EXPECT_EQ(told.lastDisconnect, DISCONNECT_BUSY);
    EXPECT_EQ(server.ConnectsDropped(), 0u);
    // Forty more at once: a few more are answered (the busy answers' burst), the rest dropped.
    ENetHost* churn = enet_host_create(nullptr, 40, 2, 0, 0);
    ASSERT_NE(churn, nullptr);
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = server.Port();
    for (int i = 0; i < 40; ++i) ASSERT_NE(enet_host_connect(churn, &to, 2, 0), nullptr);
    enet_host_flush(churn);
    const auto end = std::chrono::steady_clock::now() + WAIT;
    while (server.ConnectsDropped() < 30 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server.ConnectsDropped(), 30u);
    enet_host_destroy(churn);
}

// A random source that fails makes no token (a host then refuses to start) instead of
// asking forever; one cut short by a signal is asked again.
TEST(TransportRejoinTest, ATokenComesWholeFromTheRandomSourceOrNotAtAll) {
    struct Case {
        const char* what;
        RandomFill fill;
        bool made;
    } cases[] = {
        {"fails", [](void*, size_t, unsigned) -> ssize_t { errno = EIO; return -1; }, false},
        {"gives nothing", [](void*, size_t, unsigned) -> ssize_t { return 0; }, false},
        {"interrupted once, then a byte at a time",
         [](void* b, size_t, unsigned) -> ssize_t {
             static bool interrupted = false;
             if (!std::exchange(interrupted, true)) { errno = EINTR; return -1; }
             *static_cast<uint8_t*>(b) = 7;
             return 1;
         },
         true},
    };
    for (const Case& c : cases) {
        RejoinToken token{};
        EXPECT_EQ(NewRejoinToken(token, c.fill), c.made) << c.what;
        RejoinToken sevens;
        sevens.fill(7);
        if (c.made) {
            EXPECT_EQ(token, sevens) << c.what;
        }
    }
    RejoinToken a{}, b{};
    ASSERT_TRUE(NewRejoinToken(a));
    ASSERT_TRUE(NewRejoinToken(b));
    EXPECT_NE(a, b);
}
