#include "CTransportServer.h"

#include <enet/time.h>
#include <sodium.h>
#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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
// Hellos from all addresses together: far more than a game could seat, so only one
// address's own budget ever bites.
constexpr double JOINS_TOTAL_PER_SECOND = 1e6;
// An address that has used up its joins is still told "busy, try again" this often, so
// that a person trying again hears why; its other connects get no handshake at all.
constexpr double BUSY_ANSWERS_PER_SECOND = 1;
constexpr double BUSY_ANSWER_BURST = 4;
constexpr double BUSY_ANSWERS_TOTAL_PER_SECOND = 64;

uint8_t ChannelFor(SendPriority priority) {
    return priority == SendPriority::High ? CHANNEL_HIGH : CHANNEL_NORMAL;
}

std::string AddressOf(const ENetPeer* peer) {
    char host[64] = "";
    enet_address_get_host_ip(&peer->address, host, sizeof host);
    return std::string(host) + ":" + std::to_string(peer->address.port);
}

const char* RefusalText(TransportDisconnectReason reason) {
    switch (reason) {
        case DISCONNECT_FULL: return "the game is full";
        case DISCONNECT_PROTOCOL: return "its first message was no hello";
        case DISCONNECT_SILENT: return "no hello in time";
        case DISCONNECT_REFUSED: return "a rejoin for no seat kept";
        case DISCONNECT_NO_WATCHERS: return "no room for another watcher";
        case DISCONNECT_BUSY: return "a rejoin while the seat's link still answers";
        default: return "refused";
    }
}

}  // namespace

namespace {
// Tokens compared without an early end, so the time taken tells nothing of a near miss.
// A kept token of all zeros (one the random source could not make) matches nothing.
bool SameToken(const RejoinToken& kept, const RejoinToken& given) {
    uint8_t diff = 0, any = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        diff |= static_cast<uint8_t>(kept[i] ^ given[i]);
        any |= kept[i];
    }
    return diff == 0 && any != 0;
}
}  // namespace

CTransportServer::CTransportServer(IServerHandler& handler, TransportLimits limits)
    : handler(handler), limits(limits),
      searchAnswers(limits.searchAnswersPerSecond, limits.searchAnswerBurst,
                    limits.searchAnswersPerSecondTotal),
      joins(limits.joinsPerSecond, limits.joinBurst, JOINS_TOTAL_PER_SECOND),
      busyAnswers(BUSY_ANSWERS_PER_SECOND, BUSY_ANSWER_BURST, BUSY_ANSWERS_TOTAL_PER_SECOND) {}

CTransportServer::~CTransportServer() { Close(); }

std::unique_ptr<CTransportServer> CTransportServer::Open(IServerHandler& handler,
                                                         const std::string& sessionName,
                                                         int32_t port, TransportLimits limits) {
    auto server = std::make_unique<CTransportServer>(handler, limits);
    // Every player gets a rejoin token: without a random source to make them, no game.
    RejoinToken probe;
    if (!NewRejoinToken(probe)) {
        std::fprintf(stderr, "mivara: cannot host: the system's random source fails (%s)\n", std::strerror(errno));
        return nullptr;
    }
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
    if (sodium_init() < 0) return -1;
    crypto_kx_keypair(publicKey.data(), secretKey.data());
    peers.clear();
    byId.clear();
    handshakes.clear();
    away.clear();
    journals.clear();
    closing = false;
    playerCount = 0;

    CEnetHostThread::Hooks hooks;
    hooks.create = [this, requestedPort] { return CreateHost(requestedPort); };
    hooks.onEvent = [this](ENetHost* host, ENetEvent& e) { OnEvent(host, e); };
    hooks.onTick = [this](ENetHost* host) { OnTick(host); };
    hooks.intercept = [this](ENetHost* host) { return Intercept(host); };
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
        for (auto& [id, entry] : away) handler.OnPlayerLeft(id);
        peers.clear();
        byId.clear();
        handshakes.clear();
        away.clear();
        journals.clear();
        playerCount = 0;
        {
            std::scoped_lock guard(addressMutex);
            addresses.clear();
        }
        loop.Finish();
        return;
    }
    std::vector<ENetPeer*> silent;
    for (auto& [peer, state] : peers)
        if (state.id == 0 && now - state.connectedAt > limits.helloTimeoutMs) silent.push_back(peer);
    for (ENetPeer* peer : silent) Refuse(peer, DISCONNECT_SILENT);
    DropStalledHandshakes(host, now);
    guard.Observe(LoadFor(host, 0).pending, now);
    for (auto& [peer, state] : peers) {
        CapResendWait(peer, limits.resendCapMs);
        if (state.id == 0 || state.leaving) continue;
        auto journal = journals.find(state.id);
        if (journal != journals.end() && journal->second.AckDue(now))
            SendSignal(peer, state.id, CLinkJournal::Kind::Ack);
    }
    WatchLinks(now);
}

// A peer that has not said hello is let go at once: waiting for it to acknowledge the
// disconnect would hold its place for the whole peer timeout, and a flood of such peers
// would keep real players out.
void CTransportServer::Refuse(ENetPeer* peer, TransportDisconnectReason reason, const std::string& name) {
    handler.OnRefused(AddressOf(peer), name, RefusalText(reason));
    LetGo(peer, reason);
}

void CTransportServer::LetGo(ENetPeer* peer, TransportDisconnectReason reason) {
    peers.erase(peer);
    handshakes.erase(peer);
    enet_peer_disconnect_now(peer, reason);
}

// ENet keeps a place for every connect it hears, before the handshake ends and before we
// hear of it; a forged or abandoned handshake would hold that place for ENet's own timeout
// (up to 30 s). Places we know nothing of are given back after the handshake deadline.
void CTransportServer::DropStalledHandshakes(ENetHost* host, uint64_t now) {
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || peers.count(peer) != 0) {
            handshakes.erase(peer);
            continue;
        }
        auto [it, fresh] = handshakes.emplace(peer, now);
        if (!fresh && now - it->second > limits.handshakeTimeoutMs) {
            handshakes.erase(it);
            enet_peer_reset(peer);
        }
    }
}

void CTransportServer::WatchLinks(uint64_t now) {
    const enet_uint32 enetNow = enet_time_get();
    for (auto& [peer, state] : peers) {
        if (state.id == 0 || state.leaving) continue;
        const bool quiet = ENET_TIME_DIFFERENCE(enetNow, peer->lastReceiveTime) > limits.notAnsweringMs;
        if (quiet == state.silent) continue;
        state.silent = quiet;
        handler.OnPlayerSilent(state.id, quiet);
    }
    for (auto it = away.begin(); it != away.end();) {
        if (now < it->second.until) {
            ++it;
            continue;
        }
        const int32_t id = it->first;
        it = away.erase(it);
        Forget(id);
        handler.OnPlayerLeft(id);  // the grace is over: gone for good
    }
}

void CTransportServer::OnEvent(ENetHost*, ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE: OnReceive(event.peer, event); break;
        case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer, event.data); break;
        default: break;
    }
}

void CTransportServer::OnConnect(ENetPeer* peer) {
    if (closing || peers.size() >= limits.maxPlayers) {
        if (!closing) handler.OnRefused(AddressOf(peer), "", RefusalText(DISCONNECT_FULL));
        // Not one of ours: its disconnect event finds no entry and is ignored.
        enet_peer_disconnect(peer, closing ? DISCONNECT_CLOSED : DISCONNECT_FULL);
        return;
    }
    enet_peer_timeout(peer, 0, limits.peerTimeoutMinMs, limits.peerTimeoutMaxMs);
    handshakes.erase(peer);
    Peer fresh;
    fresh.connectedAt = NowMs();
    peers[peer] = fresh;
}

void CTransportServer::OnReceive(ENetPeer* peer, const ENetEvent& event) {
    auto it = peers.find(peer);
    if (it == peers.end() || it->second.leaving || !event.packet) return;
    Peer& state = it->second;
    const uint8_t* data = event.packet->data;
    const size_t size = event.packet->dataLength;
    if (state.id != 0) {
        CLinkJournal& journal = journals[state.id];
        CLinkJournal::Counts counts{};
        const CLinkJournal::Kind signal = CLinkJournal::Parse(data, size, counts);
        if (signal == CLinkJournal::Kind::None) {
            journal.Received(event.channelID);
            handler.OnReceive(state.id, data, size);
            return;
        }
        journal.Acknowledged(counts);
        if (signal == CLinkJournal::Kind::Resume && state.resuming) {
            state.resuming = false;
            Resend(peer, state.id);
        }
        return;
    }
    if (state.claimed != 0) {
        // A rejoin that was challenged: its answer, and nothing else, comes next.
        const TransportDisconnectReason refusal = Answer(peer, state, data, size);
        if (refusal != DISCONNECT_NONE) Refuse(peer, refusal);
        return;
    }
    std::string name;
    RejoinToken token{};
    bool rejoining = false;
    bool watching = false;
    if (!ParseHello(data, size, name, &token, &rejoining, &watching, &state.clientKey, &state.hasClientKey)) {
        Refuse(peer, DISCONNECT_PROTOCOL);
        return;
    }
    // Joining and leaving over and over makes every player's program hear of it: bounded
    // per address. A player turned away here may simply try again a moment later.
    if (!joins.Take(peer->address.host, NowMs())) {
        LetGo(peer, DISCONNECT_BUSY);
        return;
    }
    if (rejoining) {
        // Refused: not a player we are keeping a seat for (any more); nobody takes a seat over.
        const TransportDisconnectReason refusal = Rejoin(peer, state, token);
        if (refusal != DISCONNECT_NONE) Refuse(peer, refusal, name);
        return;
    }
    // Refused before the welcome, so that the client's connect fails with a reason.
    if (watching && !handler.HasRoomForWatcher(name, AddressOf(peer))) {
        Refuse(peer, DISCONNECT_NO_WATCHERS, name);
        return;
    }
    state.id = nextPlayerId++;
    if (state.id == SOLO_PLAYER_ID || state.id == 0) state.id = nextPlayerId++;
    byId[state.id] = peer;
    ++playerCount;
    journals[state.id] = CLinkJournal{};
    Welcome(peer, state);
    SendSignal(peer, state.id, CLinkJournal::Kind::Ack);  // we keep a record for it
    RememberAddress(state.id, peer);
    if (watching)
        handler.OnWatcherArrived(state.id, name);
    else
        handler.OnPlayerArrived(state.id, name);
}

// The welcome goes first on channel 0, so it precedes whatever the handler sends; a fresh
// rejoin token follows it.
void CTransportServer::Welcome(ENetPeer* peer, Peer& state) {
    // The source worked when the game opened; should it fail now, this player gets no way
    // back rather than a guessable one.
    if (!NewRejoinToken(state.token)) {
        std::fprintf(stderr, "mivara: the system's random source fails (%s): no rejoin token\n", std::strerror(errno));
        state.token.fill(0);
    }
    std::vector<std::vector<uint8_t>> messages{BuildWelcome(state.id), BuildTokenMessage(state.token)};
    // A client that sent its key gets ours, and both ends hold the same session key; one
    // that did not is sent nothing it would not know.
    if (state.hasClientKey) {
        LinkKey rx{}, tx{};
        state.hasClientKey = false;
        if (crypto_kx_server_session_keys(rx.data(), tx.data(), publicKey.data(), secretKey.data(),
                                          state.clientKey.data()) == 0) {
            state.keyed = true;
            state.key = rx;  // the client's sending key: the one it answers challenges with
            messages.push_back(BuildLinkKeyMessage(LinkKeyMessage::ServerKey, publicKey));
        }
    }
    for (const std::vector<uint8_t>& bytes : messages) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(peer, CHANNEL_HIGH, packet) < 0) enet_packet_destroy(packet);
    }
}

const LinkKey* CTransportServer::SeatKey(const RejoinToken& token) const {
    for (const auto& [id, entry] : away)
        if (SameToken(entry.token, token)) return entry.keyed ? &entry.key : nullptr;
    for (const auto& [peer, state] : peers)
        if (state.id != 0 && !state.leaving && SameToken(state.token, token)) return state.keyed ? &state.key : nullptr;
    return nullptr;
}

TransportDisconnectReason CTransportServer::Rejoin(ENetPeer* peer, Peer& state, const RejoinToken& token) {
    // A seat with a key is taken back only by the answer to a challenge: the token, which
    // travelled in clear, names the seat and proves nothing.
    if (SeatKey(token)) return Challenge(peer, state, token);
    int32_t id = 0;
    for (const auto& [seat, entry] : away) {
        if (SameToken(entry.token, token)) {
            id = seat;
            break;
        }
    }
    if (id == 0) {
        // An old client's token alone never replaces a link still open, silent or not: its
        // owner tries again once our side has seen that link break.
        for (const auto& [other, s] : peers)
            if (other != peer && s.id != 0 && !s.leaving && SameToken(s.token, token)) return DISCONNECT_BUSY;
        return DISCONNECT_REFUSED;
    }
    TakeSeat(peer, id, false);
    CompleteRejoin(peer, state, id);
    return DISCONNECT_NONE;
}

TransportDisconnectReason CTransportServer::Challenge(ENetPeer* peer, Peer& state, const RejoinToken& token) {
    int32_t id = 0;
    for (const auto& [seat, entry] : away)
        if (SameToken(entry.token, token)) id = seat;
    for (const auto& [other, s] : peers)
        if (other != peer && s.id != 0 && !s.leaving && SameToken(s.token, token)) id = s.id;
    if (id == 0) return DISCONNECT_REFUSED;
    state.claimed = id;
    randombytes_buf(state.challenge.data(), state.challenge.size());
    const std::vector<uint8_t> bytes = BuildLinkKeyMessage(LinkKeyMessage::Challenge, state.challenge);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, CHANNEL_HIGH, packet) < 0) enet_packet_destroy(packet);
    return DISCONNECT_NONE;
}

TransportDisconnectReason CTransportServer::Answer(ENetPeer* peer, Peer& state, const uint8_t* data, size_t size) {
    LinkKey tag{};
    if (!ParseLinkKeyMessage(data, size, LinkKeyMessage::Answer, tag)) return DISCONNECT_PROTOCOL;
    const int32_t id = state.claimed;
    state.claimed = 0;
    const LinkKey* key = nullptr;
    auto kept = away.find(id);
    if (kept != away.end() && kept->second.keyed) key = &kept->second.key;
    for (const auto& [other, s] : peers)
        if (other != peer && s.id == id && s.keyed) key = &s.key;
    if (!key || crypto_auth_verify(tag.data(), state.challenge.data(), state.challenge.size(), key->data()) != 0)
        return DISCONNECT_REFUSED;
    // The owner itself: it may take the place of its own link that fell silent.
    if (!TakeSeat(peer, id, true)) return DISCONNECT_BUSY;
    CompleteRejoin(peer, state, id);
    return DISCONNECT_NONE;
}

bool CTransportServer::TakeSeat(ENetPeer* peer, int32_t id, bool mayReplaceSilent) {
    if (away.erase(id) > 0) return true;
    for (auto it = peers.begin(); it != peers.end(); ++it) {
        if (it->first == peer || it->second.id != id || it->second.leaving) continue;
        if (!mayReplaceSilent || !it->second.silent) return false;
        // Back before we noticed the old link was gone (a new address, say): it gives way
        // without a departure.
        enet_peer_reset(it->first);
        peers.erase(it);
        --playerCount;
        return true;
    }
    return false;
}

void CTransportServer::CompleteRejoin(ENetPeer* peer, Peer& state, int32_t id) {
    state.id = id;
    byId[id] = peer;
    ++playerCount;
    Welcome(peer, state);
    // What it missed follows its resume; until then what it is sent waits.
    state.resuming = journals[id].PeerKeeps();
    if (state.resuming) SendSignal(peer, id, CLinkJournal::Kind::Resume);
    RememberAddress(id, peer);  // perhaps a new one
    handler.OnPlayerRejoined(id);
}

void CTransportServer::OnDisconnect(ENetPeer* peer, uint32_t data) {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    const Peer state = it->second;
    peers.erase(it);
    if (state.id == 0) return;
    byId.erase(state.id);
    --playerCount;
    // ENet reports a broken link with no data; a client that leaves says so.
    const bool broken = data == DISCONNECT_NONE && !state.leaving && !closing;
    if (broken && handler.OnPlayerLost(state.id)) {
        away[state.id] = Away{state.token, NowMs() + limits.rejoinGraceMs, peer->address.host, state.keyed, state.key};
        return;
    }
    Forget(state.id);
    handler.OnPlayerLeft(state.id);
}

void CTransportServer::RememberAddress(int32_t playerId, const ENetPeer* peer) {
    const std::string address = AddressOf(peer);
    std::scoped_lock guard(addressMutex);
    addresses[playerId] = address;
}

void CTransportServer::Forget(int32_t playerId) {
    journals.erase(playerId);
    ForgetAddress(playerId);
}

void CTransportServer::ForgetAddress(int32_t playerId) {
    std::scoped_lock guard(addressMutex);
    addresses.erase(playerId);
}

void CTransportServer::Disconnect(int32_t playerId) {
    loop.Post([this, playerId](ENetHost* host) {
        auto it = byId.find(playerId);
        if (it == byId.end()) return;
        auto peer = peers.find(it->second);
        if (peer == peers.end() || peer->second.leaving) return;
        peer->second.leaving = true;  // what it still sends is ignored
        enet_peer_disconnect_later(it->second, DISCONNECT_KICKED);
        enet_host_flush(host);
    });
}

std::string CTransportServer::PeerAddress(int32_t playerId) const {
    std::scoped_lock guard(addressMutex);
    auto it = addresses.find(playerId);
    return it == addresses.end() ? "" : it->second;
}

bool CTransportServer::Intercept(ENetHost* host) {
    // The cookie first: a search claims every datagram that begins "MIV".
    return AnswerCookie(host) || AnswerSearch(host) || GuardConnect(host);
}

// What the host holds that the guard weighs; `address` 0 = none in particular.
CHandshakeGuard::Load CTransportServer::LoadFor(ENetHost* host, uint32_t address) const {
    CHandshakeGuard::Load load;
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer* peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
            ++load.freeSlots;
            continue;
        }
        auto it = peers.find(const_cast<ENetPeer*>(peer));
        if (it != peers.end() && it->second.id != 0) continue;
        ++load.pending;
        if (address != 0 && peer->address.host == address) ++load.pendingFromAddress;
    }
    load.keptForRejoins = away.size();
    for (const auto& [id, entry] : away)
        if (address != 0 && entry.host == address) load.rejoinAddress = true;
    return load;
}

bool CTransportServer::AnswerCookie(ENetHost* host) {
    uint32_t nonce = 0;
    if (!CHandshakeCookie::ParseRequest(host->receivedData, host->receivedDataLength, nonce)) return false;
    const ENetAddress& from = host->receivedAddress;
    const uint64_t now = NowMs();
    // Only asked of those whose connects would be turned away without it.
    if (!closing && guard.CookieAsked(LoadFor(host, from.host), now)) {
        const std::vector<uint8_t> answer = CHandshakeCookie::BuildAnswer(nonce, guard.Cookie().For(from.host, from.port, now));
        ENetBuffer buffer{const_cast<uint8_t*>(answer.data()), answer.size()};
        enet_socket_send(host->socket, &from, &buffer, 1);
    }
    return true;
}

bool CTransportServer::GuardConnect(ENetHost* host) {
    uint32_t connectData = 0, connectId = 0;
    if (!ReadEnetConnect(host->receivedData, host->receivedDataLength, connectData, connectId)) return false;
    const ENetAddress& from = host->receivedAddress;
    // A connect ENet already knows (its resend) takes no new slot: ENet ignores it itself.
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer& peer = host->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == from.host &&
            peer.address.port == from.port && peer.connectID == connectId)
            return false;
    }
    const uint64_t now = NowMs();
    // Joining and leaving as fast as the handshakes go: past its joins, an address's connects
    // would each cost a handshake only to be turned away.
    if (joins.Spent(from.host, now) && !busyAnswers.Take(from.host, now)) {
        connectsDropped = guard.Dropped() + ++overBudgetConnects;
        return true;
    }
    if (guard.Admit(from.host, from.port, connectData, LoadFor(host, from.host), now)) return false;
    connectsDropped = guard.Dropped() + overBudgetConnects;
    return true;  // dropped: ENet never gives it a slot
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
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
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

// playerId 0 = every player who has said hello. A kept seat's record takes it as well, to
// be sent on its return.
void CTransportServer::Send(ENetHost*, int32_t playerId, const CLinkJournal::Bytes& bytes,
                            uint8_t channel) {
    if (closing) return;
    ENetPacket* packet = enet_packet_create(bytes->data(), bytes->size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return;
    auto sendTo = [&](int32_t id, CLinkJournal& journal) {
        journal.Sent(channel, bytes);
        auto it = byId.find(id);
        if (it == byId.end()) return;
        auto peer = peers.find(it->second);
        if (peer != peers.end() && !peer->second.resuming) enet_peer_send(it->second, channel, packet);
    };
    if (playerId != 0) {
        auto journal = journals.find(playerId);
        if (journal != journals.end()) sendTo(playerId, journal->second);
    } else {
        for (auto& [id, journal] : journals) sendTo(id, journal);
    }
    // Peers that took the packet hold a reference; otherwise nobody will free it.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void CTransportServer::SendSignal(ENetPeer* peer, int32_t playerId, CLinkJournal::Kind kind) {
    const std::vector<uint8_t> b = CLinkJournal::Build(kind, journals[playerId].ReceivedCounts());
    ENetPacket* packet = enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, CHANNEL_HIGH, packet) < 0) enet_packet_destroy(packet);
}

// What the player lacks, then what waited for its resume: all in the order sent.
void CTransportServer::Resend(ENetPeer* peer, int32_t playerId) {
    for (const CLinkJournal::Entry& e : journals[playerId].Unacknowledged()) {
        ENetPacket* packet = enet_packet_create(e.bytes->data(), e.bytes->size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(peer, e.channel, packet) < 0) enet_packet_destroy(packet);
    }
}
