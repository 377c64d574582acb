#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CEnetHostThread.h"
#include "CHandshakeGuard.h"
#include "CHostDiscovery.h"
#include "CLinkJournal.h"
#include "CSourceBudgets.h"
#include "SessionInterfaces.h"
#include "TransportLink.h"

// The ENet side of a hosted game. Delivers arrivals (after the client's hello, with its
// name), departures, received bytes and how each link is doing to the IServerHandler, all
// on the transport's one thread. A link that breaks without a leave is offered to the
// handler for a rejoin: the client may come back with its token within the grace period
// and keeps its id; what was sent either way meanwhile arrives once, in order, after the
// rejoin (what the server relays to a kept seat waits for it). Sends from any thread keep their order; they leave at once
// from the sender when the transport is free, and through its thread otherwise. Channel 0
// carries high-priority messages, channel 1 the others; both reliable and ordered.
//
// The same UDP port answers host searches (CHostDiscovery) and cookie requests
// (CHandshakeCookie): their datagrams are picked out before ENet reads them, and so are the
// connects CHandshakeGuard turns away.
class CTransportServer : public IServerTransport {
public:
    explicit CTransportServer(IServerHandler& handler, TransportLimits limits = {});
    ~CTransportServer() override;  // Close()
    CTransportServer(const CTransportServer&) = delete;
    CTransportServer& operator=(const CTransportServer&) = delete;

    // A transport already hosting on `port` (0 = DEFAULT_GAME_PORT), or nullptr.
    static std::unique_ptr<CTransportServer> Open(IServerHandler& handler,
                                                  const std::string& sessionName, int32_t port,
                                                  TransportLimits limits = {});

    // Opens the session; 0 on success, negative when the port cannot be had or a session is
    // already open. `sessionName` is what searches are answered with.
    int32_t Host(int32_t port, const std::string& sessionName);
    // Sends everything queued so far (the host's GM_STOP), disconnects every player (each
    // one's departure is raised) and ends the session. Waits at most CLOSE_LINGER_MS for
    // the players to acknowledge. Not to be called while holding a lock the handler takes.
    void Close();

    void SendTo(int32_t playerId, const uint8_t* data, size_t size, SendPriority priority) override;
    void SendToAll(const uint8_t* data, size_t size, SendPriority priority) override;
    void Disconnect(int32_t playerId) override;
    std::string PeerAddress(int32_t playerId) const override;
    int32_t BoundPort() const override { return port; }

    uint16_t Port() const { return port; }
    // Where the host's own client connects: "127.0.0.1:<port>".
    std::string LocalAddress() const;
    SessionInstanceId InstanceId() const { return instance; }
    // Players who said hello and are still here.
    size_t PlayerCount() const { return playerCount; }
    // Connects turned away before ENet saw them (any thread).
    uint64_t ConnectsDropped() const { return connectsDropped; }

    static constexpr uint32_t CLOSE_LINGER_MS = 1000;

private:
    struct Peer {
        int32_t id = 0;  // 0 until the hello
        uint64_t connectedAt = 0;
        bool leaving = false;  // told to go; what it sends is ignored
        bool silent = false;   // not heard from for notAnsweringMs
        bool resuming = false; // back in: what it is sent waits for its resume
        RejoinToken token{};
        // The key agreed with a client that sent its own (LinkKey in TransportLink.h).
        bool keyed = false;
        LinkKey key{};
        bool hasClientKey = false;  // the hello's public key, for the welcome's agreement
        LinkKey clientKey{};
        // A rejoin waiting for the answer to our challenge: the seat it claims.
        int32_t claimed = 0;
        LinkKey challenge{};
    };
    // A player whose link broke, waiting for its rejoin.
    struct Away {
        RejoinToken token{};
        uint64_t until = 0;
        uint32_t host = 0;  // where the link came from (network order)
        bool keyed = false;
        LinkKey key{};
    };

    ENetHost* CreateHost(int32_t port);
    void OnEvent(ENetHost* host, ENetEvent& event);
    void OnConnect(ENetPeer* peer);
    void OnReceive(ENetPeer* peer, const ENetEvent& event);
    void OnDisconnect(ENetPeer* peer, uint32_t data);
    void RememberAddress(int32_t playerId, const ENetPeer* peer);  // for PeerAddress
    void ForgetAddress(int32_t playerId);
    void Welcome(ENetPeer* peer, Peer& state);
    // DISCONNECT_NONE when the player is back, otherwise why the peer is let go.
    TransportDisconnectReason Rejoin(ENetPeer* peer, Peer& state, const RejoinToken& token);
    // The claimed seat's key, when it has one: the rejoin must answer a challenge with it.
    const LinkKey* SeatKey(const RejoinToken& token) const;
    TransportDisconnectReason Challenge(ENetPeer* peer, Peer& state, const RejoinToken& token);
    TransportDisconnectReason Answer(ENetPeer* peer, Peer& state, const uint8_t* data, size_t size);
    // Takes the seat of `id` (kept, or a silent link's) for `peer`: false when none.
    bool TakeSeat(ENetPeer* peer, int32_t id, bool mayReplaceSilent);
    void CompleteRejoin(ENetPeer* peer, Peer& state, int32_t id);
    void WatchLinks(uint64_t now);
    void OnTick(ENetHost* host);
    void DropStalledHandshakes(ENetHost* host, uint64_t now);
    void LetGo(ENetPeer* peer, TransportDisconnectReason reason);
    // LetGo, told to the handler first (the server's log).
    void Refuse(ENetPeer* peer, TransportDisconnectReason reason, const std::string& name = "");
    bool Intercept(ENetHost* host);
    bool AnswerSearch(ENetHost* host);
    bool AnswerCookie(ENetHost* host);
    bool GuardConnect(ENetHost* host);
    CHandshakeGuard::Load LoadFor(ENetHost* host, uint32_t address) const;
    void BeginClose(ENetHost* host);
    void Send(ENetHost* host, int32_t playerId, const CLinkJournal::Bytes& bytes, uint8_t channel);
    void SendSignal(ENetPeer* peer, int32_t playerId, CLinkJournal::Kind kind);
    void Resend(ENetPeer* peer, int32_t playerId);
    void Forget(int32_t playerId);  // gone for good: its address and its record
    void Queue(int32_t playerId, const uint8_t* data, size_t size, SendPriority priority);
    static uint64_t NowMs();

    IServerHandler& handler;
    const TransportLimits limits;
    CEnetHostThread loop;
    std::mutex closeMutex;
    std::atomic<uint16_t> port{0};
    std::atomic<size_t> playerCount{0};
    SessionInstanceId instance{};
    // This host's key pair for the links' agreements (crypto_kx).
    LinkKey publicKey{};
    std::array<uint8_t, 32> secretKey{};
    std::string sessionName;

    // Under the host lock: the service thread, or a send run by its caller.
    std::unordered_map<ENetPeer*, Peer> peers;
    std::unordered_map<int32_t, ENetPeer*> byId;
    // Peers ENet holds that have not connected (yet): when each was first seen.
    std::unordered_map<ENetPeer*, uint64_t> handshakes;
    CSourceBudgets searchAnswers;
    CHandshakeGuard guard{limits};
    CSourceBudgets joins;  // hellos per address
    CSourceBudgets busyAnswers;  // connects let through past an address's joins, to be told so
    uint64_t overBudgetConnects = 0;
    std::atomic<uint64_t> connectsDropped{0};
    std::unordered_map<int32_t, Away> away;
    // Every seated or kept player's record of its link.
    std::unordered_map<int32_t, CLinkJournal> journals;
    int32_t nextPlayerId = FIRST_PLAYER_ID;
    // Where each player connects from; any thread may read it.
    mutable std::mutex addressMutex;
    std::unordered_map<int32_t, std::string> addresses;
    bool closing = false;
    uint64_t closeDeadline = 0;

    // Ids count up from here: far from 0 (no player), SOLO_PLAYER_ID and table numbers, so
    // a mixed-up id shows at once.
    static constexpr int32_t FIRST_PLAYER_ID = 0x00010001;
};
