#include "CTransportClient.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <sodium.h>

#include "CHandshakeCookie.h"
#include "CHostDiscovery.h"
#include "Ipv6Addresses.h"

namespace {
constexpr size_t CHANNEL_COUNT = 2;
constexpr uint8_t CHANNEL_HIGH = 0;
constexpr uint8_t CHANNEL_NORMAL = 1;
}  // namespace

CTransportClient::CTransportClient(ISessionHandler& handler, TransportLimits limits)
    : handler(handler), limits(limits) {
    if (sodium_init() < 0) std::abort();  // idempotent; its random source makes the nonces
}

CTransportClient::~CTransportClient() { Close(); }

uint64_t CTransportClient::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool CTransportClient::Connect(const std::string& address, const std::string& playerName,
                               ConnectCallback callback, bool watching) {
    if (loop.OnThread()) return false;  // from the connect callback: this thread is still ours
    std::scoped_lock guard(closeMutex);
    if (state == State::Connecting || state == State::Connected) return false;
    std::string host;
    uint16_t port = DEFAULT_GAME_PORT;
    if (!ParseHostAddress(address, host, port) || host.empty()) return false;
    loop.Join();  // the thread of an earlier connection, already at its end

    server = nullptr;
    name = playerName;
    done = std::move(callback);
    closing = false;
    hasToken = false;
    keyed = false;
    journal = CLinkJournal{};
    resuming = false;
    watch = watching;
    heard = false;
    playerId = 0;
    state = State::Connecting;

    CEnetHostThread::Hooks hooks;
    hooks.create = [this] {
        ENetHost* h = enet_host_create(nullptr, 1, CHANNEL_COUNT, 0, 0);
        if (h) h->maximumPacketSize = limits.maxPacketSize;
        return h;
    };
    hooks.onEvent = [this](ENetHost* h, ENetEvent& e) { OnEvent(h, e); };
    hooks.onTick = [this](ENetHost* h) { OnTick(h); };
    hooks.intercept = [this](ENetHost* h) { return OnCookie(h); };
    hooks.threadName = "mivara-link";
    if (!loop.Start(std::move(hooks))) {
        state = State::Idle;
        done = nullptr;
        return false;
    }
    // Name lookup may take a while: on the transport's thread, not the caller's.
    loop.Post([this, host, port](ENetHost* h) {
        if (closing) return;
        ENetAddress to{};
        to.port = port;
        serverAddress = to;
        const bool found = enet_address_set_host(&serverAddress, host.c_str()) == 0;
        if (found) StartConnect(h, 0);
        if (!server) {
            Complete(!found && Ipv6Addresses::OnlyIpv6(host) ? ConnectResult::Ipv6Only
                                                             : ConnectResult::Failed);
            End();
            return;
        }
        deadline = 0;
    });
    return true;
}

void CTransportClient::Close() {
    std::scoped_lock guard(closeMutex);
    if (!loop.Running()) {
        loop.Join();
        return;
    }
    loop.Post([this](ENetHost* h) {
        if (closing) return;
        closing = true;
        if (state == State::Connecting) Complete(ConnectResult::Failed);
        if (!server) {
            End();
            return;
        }
        enet_peer_disconnect_later(server, DISCONNECT_LEFT);
        enet_host_flush(h);
        deadline = NowMs() + CLOSE_LINGER_MS;
    });
    loop.Join();
}

void CTransportClient::SendToServer(const uint8_t* data, size_t size, SendPriority priority) {
    const State now = state;
    if ((now != State::Connected && now != State::Rejoining) || !data || size == 0 ||
        size > limits.maxPacketSize)
        return;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    const uint8_t channel = priority == SendPriority::High ? CHANNEL_HIGH : CHANNEL_NORMAL;
    loop.Send([this, bytes = std::move(bytes), channel](ENetHost*) {
        if (closing || (state != State::Connected && state != State::Rejoining)) return;
        // A server that keeps no record would never hear what waits for the rejoin.
        if (state == State::Rejoining && !journal.PeerKeeps()) return;
        journal.Sent(channel, bytes);
        if (state != State::Connected || resuming || !server) return;
        ENetPacket* p = enet_packet_create(bytes->data(), bytes->size(), ENET_PACKET_FLAG_RELIABLE);
        if (p && enet_peer_send(server, channel, p) < 0) enet_packet_destroy(p);
    });
}

void CTransportClient::SendSignal(CLinkJournal::Kind kind) {
    if (!server) return;
    const std::vector<uint8_t> b = CLinkJournal::Build(kind, journal.ReceivedCounts());
    ENetPacket* p = enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE);
    if (p && enet_peer_send(server, CHANNEL_HIGH, p) < 0) enet_packet_destroy(p);
}

// What the server lacks, then what was held back meanwhile: all in the order sent.
void CTransportClient::Resend() {
    for (const CLinkJournal::Entry& e : journal.Unacknowledged()) {
        ENetPacket* p = enet_packet_create(e.bytes->data(), e.bytes->size(), ENET_PACKET_FLAG_RELIABLE);
        if (p && enet_peer_send(server, e.channel, p) < 0) enet_packet_destroy(p);
    }
}

// The seat is gone for good: the player hears what never got there.
void CTransportClient::Lost() {
    End();
    std::vector<std::vector<uint8_t>> undelivered;
    for (const CLinkJournal::Entry& e : journal.Unacknowledged()) undelivered.push_back(*e.bytes);
    if (!undelivered.empty()) handler.OnUndelivered(undelivered);
    handler.OnConnectionLost();
}

void CTransportClient::SendHello() {
    // A fresh key pair each hello: what the server agrees with it proves the seat later. A
    // rejoin says it has a key only to the server that agreed one (an old server would take
    // the longer hello for a newcomer's).
    const bool rejoining = state == State::Rejoining;
    const bool offerKey = !watch && (!rejoining || keyed);
    if (offerKey) crypto_kx_keypair(helloPublic.data(), helloSecret.data());
    // Only a seat is kept for a rejoin: a watcher never comes back with a token.
    const std::vector<uint8_t> hello =
        BuildHello(name, rejoining ? &token : nullptr, watch, offerKey ? &helloPublic : nullptr);
    ENetPacket* p = enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE);
    if (p && enet_peer_send(server, CHANNEL_HIGH, p) < 0) enet_packet_destroy(p);
}

void CTransportClient::OnEvent(ENetHost*, ENetEvent& event) {
    if (event.peer != server) return;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            heard = true;
            SendHello();
            if (state == State::Connecting) deadline = NowMs() + limits.helloTimeoutMs;
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            if (!event.packet || closing) break;
            const uint8_t* data = event.packet->data;
            const size_t size = event.packet->dataLength;
            if (state == State::Connected) {
                if (ParseTokenMessage(data, size, token)) {
                    hasToken = true;
                    break;
                }
                LinkKey serverKey{};
                if (ParseLinkKeyMessage(data, size, LinkKeyMessage::ServerKey, serverKey)) {
                    LinkKey rx{}, tx{};
                    keyed = crypto_kx_client_session_keys(rx.data(), tx.data(), helloPublic.data(),
                                                          helloSecret.data(), serverKey.data()) == 0;
                    linkKey = tx;
                    break;
                }
                CLinkJournal::Counts counts{};
                const CLinkJournal::Kind signal = CLinkJournal::Parse(data, size, counts);
                if (signal != CLinkJournal::Kind::None) {
                    journal.Acknowledged(counts);
                    if (signal == CLinkJournal::Kind::Resume && resuming) {
                        resuming = false;
                        Resend();
                    }
                    break;
                }
                journal.Received(event.channelID);
                handler.OnSessionMessage(data, size);
                break;
            }
            int32_t id = 0;
            LinkKey nonce{};
            if ((state == State::Connecting || state == State::Rejoining) && ParseWelcome(data, size, id)) {
                OnWelcome(id);
            } else if (state == State::Rejoining && keyed &&
                       ParseLinkKeyMessage(data, size, LinkKeyMessage::Challenge, nonce)) {
                // The seat is ours: the key agreed at the welcome says so, and only now.
                LinkKey tag{};
                crypto_auth(tag.data(), nonce.data(), nonce.size(), linkKey.data());
                const std::vector<uint8_t> answer = BuildLinkKeyMessage(LinkKeyMessage::Answer, tag);
                ENetPacket* p = enet_packet_create(answer.data(), answer.size(), ENET_PACKET_FLAG_RELIABLE);
                if (p && enet_peer_send(server, CHANNEL_HIGH, p) < 0) enet_packet_destroy(p);
            }
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            server = nullptr;
            if (state == State::Rejoining) {
                // Refused: the seat is gone. Otherwise this try failed; the next one follows.
                if (event.data == DISCONNECT_REFUSED) Lost();
                break;
            }
            const bool wasConnected = state == State::Connected;
            // A broken link (no data) is worth getting back into; the server's own word is final.
            if (wasConnected && !closing && hasToken && event.data == DISCONNECT_NONE) {
                OnLinkBroken();
                break;
            }
            if (state == State::Connecting)
                Complete(event.data == DISCONNECT_FULL          ? ConnectResult::Refused
                         : event.data == DISCONNECT_NO_WATCHERS ? ConnectResult::NoWatchers
                         : heard                                ? ConnectResult::Failed
                                                                : ConnectResult::NoAnswer);
            End();
            if (wasConnected && !closing) handler.OnConnectionLost();
            break;
        }
        default: break;
    }
}

void CTransportClient::OnWelcome(int32_t id) {
    deadline = 0;
    enet_peer_timeout(server, 0, limits.peerTimeoutMinMs, limits.peerTimeoutMaxMs);
    if (state == State::Rejoining) {
        // Back in under the id we had, or not ours at all.
        if (id != playerId) {
            enet_peer_reset(server);
            server = nullptr;
            Lost();
            return;
        }
        state = State::Connected;
        // Nothing new leaves before what the server lacks: that waits for its resume.
        resuming = journal.PeerKeeps();
        if (resuming) SendSignal(CLinkJournal::Kind::Resume);
        handler.OnLinkRestored();
        return;
    }
    playerId = id;
    state = State::Connected;
    SendSignal(CLinkJournal::Kind::Ack);  // we keep a record: the server may keep one for us
    Complete(ConnectResult::Connected);
}

void CTransportClient::OnLinkBroken() {
    state = State::Rejoining;
    hasToken = false;  // the server hands out a new one when we are back
    rejoinUntil = NowMs() + limits.rejoinGraceMs;
    nextTry = 0;
    handler.OnLinkInterrupted();
}

void CTransportClient::TryRejoin(ENetHost* h, uint64_t now) {
    if (now >= rejoinUntil) {
        if (server) enet_peer_reset(server);
        server = nullptr;
        Lost();
        return;
    }
    if (now < nextTry) return;
    nextTry = now + REJOIN_INTERVAL_MS;
    // A try still under way has had its time: start afresh.
    if (server) enet_peer_reset(server);
    StartConnect(h, 0);
}

// A connect goes out at once; a server under a flood drops it and answers our cookie
// request instead, and the connect is made again with the cookie (CHandshakeCookie).
void CTransportClient::StartConnect(ENetHost* h, uint32_t cookie) {
    server = enet_host_connect(h, &serverAddress, CHANNEL_COUNT, cookie);
    if (!server) return;
    if (state == State::Rejoining) {
        enet_peer_timeout(server, 0, REJOIN_INTERVAL_MS, REJOIN_INTERVAL_MS);
    } else {
        // A host that does not answer at all is given up on soon; the long timeouts that
        // ride through an outage begin with the welcome.
        enet_peer_timeout(server, 0, std::min(limits.peerTimeoutMinMs, CONNECT_TIMEOUT_MS),
                          std::min(limits.peerTimeoutMaxMs, CONNECT_TIMEOUT_MS));
    }
    withCookie = cookie != 0;
    if (withCookie) return;
    randombytes_buf(&cookieNonce, sizeof cookieNonce);
    AskCookie(h);
}

void CTransportClient::AskCookie(ENetHost* h) {
    const std::vector<uint8_t> request = CHandshakeCookie::BuildRequest(cookieNonce);
    ENetBuffer buffer{const_cast<uint8_t*>(request.data()), request.size()};
    enet_socket_send(h->socket, &serverAddress, &buffer, 1);
    nextCookieAsk = NowMs() + COOKIE_ASK_MS;
}

bool CTransportClient::OnCookie(ENetHost* h) {
    uint32_t nonce = 0, cookie = 0;
    if (!CHandshakeCookie::ParseAnswer(h->receivedData, h->receivedDataLength, nonce, cookie)) return false;
    const ENetAddress& from = h->receivedAddress;
    // Only the answer to our own request, while our connect still waits for it.
    if (server && !withCookie && cookie != 0 && nonce == cookieNonce && from.host == serverAddress.host &&
        from.port == serverAddress.port && server->state != ENET_PEER_STATE_CONNECTED) {
        heard = true;
        enet_peer_reset(server);
        StartConnect(h, cookie);
    }
    return true;
}

void CTransportClient::OnTick(ENetHost* h) {
    const uint64_t now = NowMs();
    if (server) CapResendWait(server, limits.resendCapMs);
    if (server && !withCookie && server->state != ENET_PEER_STATE_CONNECTED && now >= nextCookieAsk) AskCookie(h);
    if (state == State::Connected && server && !closing && journal.AckDue(now))
        SendSignal(CLinkJournal::Kind::Ack);
    if (state == State::Rejoining && !closing) {
        TryRejoin(h, now);
        return;
    }
    if (deadline == 0 || now < deadline) return;
    // No welcome in time, or the server never acknowledged our leaving: give up on it. A
    // leave is said once more without waiting, so that a busy server does not take it for
    // a broken link and keep our seat.
    if (server && closing)
        enet_peer_disconnect_now(server, DISCONNECT_LEFT);
    else if (server)
        enet_peer_reset(server);
    server = nullptr;
    if (state == State::Connecting) Complete(ConnectResult::Failed);
    End();
}

void CTransportClient::Complete(ConnectResult result) {
    if (!done) return;
    ConnectCallback d = std::move(done);
    done = nullptr;
    // A connect that did not get through is over before anybody hears so: a caller told it
    // was turned away may connect again at once (Connect then waits for this thread's end).
    if (result != ConnectResult::Connected) state = State::Ended;
    d(result);
}

void CTransportClient::End() {
    state = State::Ended;
    loop.Finish();
}
