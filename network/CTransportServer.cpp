#include "CTransportServer.h"

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint8_t CHANNEL_HIGH = 0;
constexpr uint8_t CHANNEL_NORMAL = 1;
constexpr size_t CHANNEL_COUNT = 2;
// Peers beyond the player limit that ENet still accepts, only to tell them "full" instead
// of leaving them to time out.
constexpr size_t REFUSAL_SLOTS = 4;
// Bytes a peer may have waiting in ENet (out-of-order and unread packets).
constexpr size_t MAX_WAITING_DATA = 64 * 1024;

constexpr char HELLO_MAGIC[4] = {'M', 'I', 'V', 'H'};
constexpr char WELCOME_MAGIC[4] = {'M', 'I', 'V', 'W'};

uint8_t ChannelFor(SendPriority priority) {
    return priority == SendPriority::High ? CHANNEL_HIGH : CHANNEL_NORMAL;
}

}  // namespace

std::vector<uint8_t> BuildHello(const std::string& name) {
    const size_t n = std::min(name.size(), MAX_HELLO_NAME);
    std::vector<uint8_t> b(4 + n);
    std::memcpy(b.data(), HELLO_MAGIC, 4);
    std::memcpy(b.data() + 4, name.data(), n);
    return b;
}

bool ParseHello(const uint8_t* data, size_t size, std::string& name) {
    if (!data || size < 4 || size > 4 + MAX_HELLO_NAME || std::memcmp(data, HELLO_MAGIC, 4) != 0)
        return false;
    const auto* text = reinterpret_cast<const char*>(data + 4);
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, size - 4));
    name.assign(text, nul ? nul : text + (size - 4));
    return true;
}

std::vector<uint8_t> BuildWelcome(int32_t playerId) {
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), WELCOME_MAGIC, 4);
    const auto v = static_cast<uint32_t>(playerId);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

bool ParseWelcome(const uint8_t* data, size_t size, int32_t& playerId) {
    if (!data || size != 8 || std::memcmp(data, WELCOME_MAGIC, 4) != 0) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[4 + i]) << (8 * i);
    playerId = static_cast<int32_t>(v);
    return playerId != 0;
}

CTransportServer::CTransportServer(IServerHandler& handler, TransportLimits limits)
    : handler(handler), limits(limits),
      searchAnswers(limits.searchAnswersPerSecond, limits.searchAnswerBurst,
                    limits.searchAnswersPerSecondTotal) {}

CTransportServer::~CTransportServer() { Close(); }

std::unique_ptr<CTransportServer> CTransportServer::Open(IServerHandler& handler,
                                                         const std::string& sessionName,
                                                         int32_t port, TransportLimits limits) {
    auto server = std::make_unique<CTransportServer>(handler, limits);
    if (server->Host(port, sessionName) < 0) return nullptr;
    return server;
}

uint64_t CTransportServer::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int32_t CTransportServer::Host(int32_t requestedPort, const std::string& name) {
    std::scoped_lock guard(closeMutex);
    if (loop.Running() || requestedPort < ANY_FREE_PORT || requestedPort > 65535) return -1;
    sessionName = name;
    std::random_device entropy;
    for (auto& byte : instance) byte = static_cast<uint8_t>(entropy());
    peers.clear();
    byId.clear();
    handshakes.clear();
    closing = false;
    playerCount = 0;

    CEnetHostThread::Hooks hooks;
    hooks.create = [this, requestedPort] { return CreateHost(requestedPort); };
    hooks.onEvent = [this](ENetHost* host, ENetEvent& e) { OnEvent(host, e); };
    hooks.onTick = [this](ENetHost* host) { OnTick(host); };
    hooks.intercept = [this](ENetHost* host) { return AnswerSearch(host); };
    hooks.threadName = "mivara-host";
    return loop.Start(std::move(hooks)) ? 0 : -1;
}

ENetHost* CTransportServer::CreateHost(int32_t requestedPort) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = requestedPort == 0 ? DEFAULT_GAME_PORT
                   : requestedPort == ANY_FREE_PORT ? 0
                                                    : static_cast<uint16_t>(requestedPort);
    ENetHost* host =
        enet_host_create(&address, limits.maxPlayers + REFUSAL_SLOTS, CHANNEL_COUNT, 0, 0);
    if (!host) return nullptr;
    host->maximumPacketSize = limits.maxPacketSize;
    host->maximumWaitingData = MAX_WAITING_DATA;
    // ENet ignores a connect from an address that already holds this many peers.
    host->duplicatePeers = std::max<size_t>(limits.maxPeersPerAddress, 1);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
    return host;
}

std::string CTransportServer::LocalAddress() const {
    return "127.0.0.1:" + std::to_string(port.load());
}

void CTransportServer::Close() {
    std::scoped_lock guard(closeMutex);
    if (!loop.Running()) {
        loop.Join();
        return;
    }
    // Posted after every send queued so far, so those leave first.
    loop.Post([this](ENetHost* host) { BeginClose(host); });
    loop.Join();
}

void CTransportServer::BeginClose(ENetHost* host) {
    if (closing) return;
    closing = true;
    closeDeadline = NowMs() + CLOSE_LINGER_MS;
    for (auto& [peer, state] : peers) {
        state.leaving = true;
        enet_peer_disconnect_later(peer, DISCONNECT_CLOSED);
    }
    enet_host_flush(host);
}

void CTransportServer::OnTick(ENetHost* host) {
    const uint64_t now = NowMs();
    if (closing) {
        if (!peers.empty() && now < closeDeadline) return;
        // Whoever has not acknowledged by now has left all the same.
        for (auto& [peer, state] : peers) {
            if (state.id != 0) handler.OnPlayerLeft(state.id);
            enet_peer_reset(peer);
        }
        peers.clear();
        byId.clear();
        handshakes.clear();
        playerCount = 0;
        loop.Finish();
        return;
    }
    std::vector<ENetPeer*> silent;
    for (auto& [peer, state] : peers)
        if (state.id == 0 && now - state.connectedAt > limits.helloTimeoutMs) silent.push_back(peer);
    for (ENetPeer* peer : silent) LetGo(peer, DISCONNECT_SILENT);
    DropStalledHandshakes(host, now);
}

// A peer that has not said hello is let go at once: waiting for it to acknowledge the
// disconnect would hold its place for the whole peer timeout, and a flood of such peers
// would keep real players out.
void CTransportServer::LetGo(ENetPeer* peer, TransportDisconnectReason reason) {
    peers.erase(peer);
    handshakes.erase(peer);
    enet_peer_disconnect_now(peer, reason);
}

// ENet keeps a place for every connect it hears, before the handshake ends and before we
// hear of it; a forged or abandoned handshake would hold that place for ENet's own timeout
// (up to 30 s). Places we know nothing of are given back after the hello deadline.
void CTransportServer::DropStalledHandshakes(ENetHost* host, uint64_t now) {
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || peers.count(peer) != 0) {
            handshakes.erase(peer);
            continue;
        }
        auto [it, fresh] = handshakes.emplace(peer, now);
        if (!fresh && now - it->second > limits.helloTimeoutMs) {
            handshakes.erase(it);
            enet_peer_reset(peer);
        }
    }
}

void CTransportServer::OnEvent(ENetHost*, ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE: OnReceive(event.peer, event); break;
        case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer); break;
        default: break;
    }
}

void CTransportServer::OnConnect(ENetPeer* peer) {
    if (closing || peers.size() >= limits.maxPlayers) {
        // Not one of ours: its disconnect event finds no entry and is ignored.
        enet_peer_disconnect(peer, closing ? DISCONNECT_CLOSED : DISCONNECT_FULL);
        return;
    }
    enet_peer_timeout(peer, 0, limits.peerTimeoutMinMs, limits.peerTimeoutMaxMs);
    handshakes.erase(peer);
    peers[peer] = Peer{0, NowMs(), false};
}

void CTransportServer::OnReceive(ENetPeer* peer, const ENetEvent& event) {
    auto it = peers.find(peer);
    if (it == peers.end() || it->second.leaving || !event.packet) return;
    Peer& state = it->second;
    const uint8_t* data = event.packet->data;
    const size_t size = event.packet->dataLength;
    if (state.id != 0) {
        handler.OnReceive(state.id, data, size);
        return;
    }
    std::string name;
    if (!ParseHello(data, size, name)) {
        LetGo(peer, DISCONNECT_PROTOCOL);
        return;
    }
    state.id = nextPlayerId++;
    if (state.id == SOLO_PLAYER_ID || state.id == 0) state.id = nextPlayerId++;
    byId[state.id] = peer;
    ++playerCount;
    // The welcome goes first on channel 0, so it precedes whatever the handler sends.
    const std::vector<uint8_t> welcome = BuildWelcome(state.id);
    ENetPacket* packet = enet_packet_create(welcome.data(), welcome.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, CHANNEL_HIGH, packet) < 0) enet_packet_destroy(packet);
    handler.OnPlayerArrived(state.id, name);
}

void CTransportServer::OnDisconnect(ENetPeer* peer) {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    const int32_t id = it->second.id;
    peers.erase(it);
    if (id != 0) {
        byId.erase(id);
        --playerCount;
        handler.OnPlayerLeft(id);
    }
}

bool CTransportServer::AnswerSearch(ENetHost* host) {
    if (!IsDiscoveryDatagram(host->receivedData, host->receivedDataLength)) return false;
    SessionDescription session{sessionName, instance, static_cast<int32_t>(playerCount.load())};
    uint8_t answer[DISCOVERY_DATAGRAM_SIZE];
    const size_t n = AnswerDiscoveryRequest(host->receivedData, host->receivedDataLength, session,
                                            answer, sizeof answer);
    if (n > 0 && !closing && searchAnswers.Take(host->receivedAddress.host, NowMs())) {
        ENetBuffer buffer{answer, n};
        enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    }
    return true;  // ours even when malformed: ENet would only drop it
}

void CTransportServer::Queue(int32_t playerId, const uint8_t* data, size_t size,
                             SendPriority priority) {
    if (!data || size == 0 || size > limits.maxPacketSize) return;
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t channel = ChannelFor(priority);
    loop.Send([this, playerId, bytes = std::move(bytes), channel](ENetHost* host) {
        Send(host, playerId, bytes, channel);
    });
}

void CTransportServer::SendTo(int32_t playerId, const uint8_t* data, size_t size,
                              SendPriority priority) {
    if (playerId != 0) Queue(playerId, data, size, priority);
}

void CTransportServer::SendToAll(const uint8_t* data, size_t size, SendPriority priority) {
    Queue(0, data, size, priority);
}

// playerId 0 = every player who has said hello.
void CTransportServer::Send(ENetHost*, int32_t playerId, const std::vector<uint8_t>& bytes,
                            uint8_t channel) {
    if (closing) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return;
    if (playerId != 0) {
        auto it = byId.find(playerId);
        if (it != byId.end()) enet_peer_send(it->second, channel, packet);
    } else {
        for (auto& [id, peer] : byId) enet_peer_send(peer, channel, packet);
    }
    // Peers that took the packet hold a reference; otherwise nobody will free it.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}
