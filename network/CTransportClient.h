#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "CEnetHostThread.h"
#include "CLinkJournal.h"
#include "SessionInterfaces.h"
#include "TransportLink.h"

enum class ConnectResult {
    Connected,  // the server knows us by name and gave us our id
    Refused,    // the server is full
    NoWatchers, // asked to watch: the game has no room for another watcher
    NoAnswer,   // nothing at all came back from the address (no game there, or unreachable)
    Ipv6Only,   // the name has only IPv6 addresses, which the transport cannot reach
    Failed,     // no such host, turned away, or closed before it completed
};

// One engine's connection to a game server over ENet. Messages the server sends reach the
// ISessionHandler on the transport's thread, in order per priority. When the link breaks
// (a timeout) the client reports OnLinkInterrupted() and connects again every
// REJOIN_INTERVAL_MS with the rejoin token the server gave it; back in, it reports
// OnLinkRestored() with the same player id. What was sent either way meanwhile (and what
// the broken link still had in flight) arrives once, in order, after the rejoin; what is
// sent while the link is broken waits for it. The loss of the server (the host closing the
// game, a rejoin refused, or no way back within the grace period) is reported once with
// OnConnectionLost().
// SendToServer may be called from any thread (the message leaves from there when the
// transport is free); before the connect completes and after the connection is gone it
// sends nothing.
class CTransportClient : public ISessionLink {
public:
    using ConnectCallback = std::function<void(ConnectResult)>;

    explicit CTransportClient(ISessionHandler& handler, TransportLimits limits = {});
    ~CTransportClient() override;  // Close()
    CTransportClient(const CTransportClient&) = delete;
    CTransportClient& operator=(const CTransportClient&) = delete;

    // Starts connecting to "host[:port]" (see ParseHostAddress) as `playerName`. False at
    // once when the address is unusable or a connection is open or under way. Otherwise
    // `done` is called exactly once, on the transport's thread (so it must not call Close or
    // Connect); once it has said the connect failed, Connect may be called again at once.
    // Name lookup happens on the transport's thread. `watch` asks to watch the game instead
    // of playing (a server that does not know watchers takes us for a player).
    bool Connect(const std::string& address, const std::string& playerName, ConnectCallback done,
                 bool watch = false);
    // Leaves the game: what was sent before goes out, then the server sees us disconnect.
    // Waits at most CLOSE_LINGER_MS. A connect still under way completes as Failed.
    // Not from the handler or the connect callback, nor holding a lock they take.
    void Close();

    void SendToServer(const uint8_t* data, size_t size, SendPriority priority) override;

    bool Connected() const { return state == State::Connected; }
    // The id the server gave us, 0 before the welcome.
    int32_t PlayerId() const { return playerId; }

    static constexpr uint32_t CLOSE_LINGER_MS = 1000;
    // A broken link is tried again this often; each try gets this long to get through.
    static constexpr uint32_t REJOIN_INTERVAL_MS = 2000;
    // A first connect that gets no answer fails after this: a room that has closed is
    // told as such within a few seconds.
    static constexpr uint32_t CONNECT_TIMEOUT_MS = 3000;

private:
    enum class State { Idle, Connecting, Connected, Rejoining, Ended };

    ENetHost* CreateHost(const std::string& host, uint16_t port);
    void OnEvent(ENetHost* host, ENetEvent& event);
    void OnTick(ENetHost* host);
    void Complete(ConnectResult result);
    void End();
    void OnWelcome(int32_t id);
    void OnLinkBroken();
    void TryRejoin(ENetHost* host, uint64_t now);
    void SendHello();
    void StartConnect(ENetHost* host, uint32_t cookie);
    void AskCookie(ENetHost* host);
    bool OnCookie(ENetHost* host);
    void SendSignal(CLinkJournal::Kind kind);
    void Resend();
    void Lost();
    static uint64_t NowMs();

    ISessionHandler& handler;
    const TransportLimits limits;
    CEnetHostThread loop;
    std::mutex closeMutex;
    std::atomic<State> state{State::Idle};
    std::atomic<int32_t> playerId{0};

    // Under the host lock: the service thread, or a send run by its caller.
    ENetPeer* server = nullptr;
    std::string name;
    ConnectCallback done;
    uint64_t deadline = 0;  // of the welcome, then of a close
    bool closing = false;
    ENetAddress serverAddress{};
    RejoinToken token{};
    bool hasToken = false;
    // The key pair of our latest hello, and the key agreed with a server that sent its own
    // (a rejoin then answers the server's challenge with it; TransportLink.h).
    LinkKey helloPublic{};
    std::array<uint8_t, 32> helloSecret{};
    bool keyed = false;
    LinkKey linkKey{};
    bool watch = false;
    uint64_t rejoinUntil = 0;  // while rejoining: the end of the grace period
    uint64_t nextTry = 0;
    // The cookie step of a connect (CHandshakeCookie): asked again this often until the
    // connect is through or made with the cookie.
    static constexpr uint64_t COOKIE_ASK_MS = 250;
    uint32_t cookieNonce = 0;
    bool withCookie = false;
    bool heard = false;  // the address has answered this connect (its handshake or a cookie)
    uint64_t nextCookieAsk = 0;
    CLinkJournal journal;
    bool resuming = false;  // back in, holding what we send until the server says resume
};
