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
#include "CHostDiscovery.h"
#include "CSourceBudgets.h"
#include "SessionInterfaces.h"

// Host() with this port lets the system choose a free one (tests, benchmarks).
constexpr int32_t ANY_FREE_PORT = -1;

// Bounds that keep a hostile or broken peer from making us allocate without end.
struct TransportLimits {
    // Players at once. The game seats at most 16; the rest watch or are turned away by the
    // server (GM_NO_TABLE), so twice that leaves room without inviting a flood.
    size_t maxPlayers = 32;
    // Our largest message is a 158-byte chat line; a few KB is plenty. ENet itself would
    // take 32 MB. A larger packet is never assembled: the sender's link stalls and times out.
    size_t maxPacketSize = 4096;
    // A silent peer is dropped after peerTimeoutMinMs once its resends go unanswered, and
    // after peerTimeoutMaxMs at the latest: a home connection that blinks for up to 15 s
    // keeps its session, and what was sent meanwhile arrives afterwards.
    uint32_t peerTimeoutMinMs = 17000;
    uint32_t peerTimeoutMaxMs = 20000;
    // ENet doubles a resend's wait each time; capped here, what waited through an outage
    // goes out this soon after the link is back.
    uint32_t resendCapMs = 1000;
    // A peer must say hello (its name) this soon after connecting, or it is let go; a
    // handshake that does not complete in this time is dropped as well. A real client says
    // hello the moment it is connected.
    uint32_t helloTimeoutMs = 1000;
    // Connections (and handshakes) from one address at once. Enough for a full game behind
    // one router; a flood from one address leaves the other half of the peers free.
    size_t maxPeersPerAddress = 16;
    // Answers to host searches: per source address (a searcher asks every 1.5 s, once on
    // each of its broadcast addresses), and from all sources together.
    double searchAnswersPerSecond = 4;
    double searchAnswerBurst = 8;
    double searchAnswersPerSecondTotal = 64;
    // A player not heard from for this long is "not answering" (ENet pings every 500 ms).
    uint32_t notAnsweringMs = 3000;
    // A player whose link broke may come back with its rejoin token this long.
    uint32_t rejoinGraceMs = 30000;
};

// Keeps ENet's resends of a peer's oldest unacknowledged packets at most capMs apart (its
// own doubling would leave an outage's data waiting long after the link is back).
void CapResendWait(ENetPeer* peer, uint32_t capMs);

// Why the server ends a connection (the data of ENet's disconnect).
enum TransportDisconnectReason : uint32_t {
    DISCONNECT_NONE = 0,
    DISCONNECT_FULL = 1,      // no room for another player
    DISCONNECT_CLOSED = 2,    // the host closed the game
    DISCONNECT_PROTOCOL = 3,  // the first packet was no hello
    DISCONNECT_SILENT = 4,    // no hello in time
    DISCONNECT_LEFT = 5,      // the client left the game (not a broken link)
    DISCONNECT_REFUSED = 6,   // a rejoin whose token the server does not know (any more)
};

// The handshake that comes before any game message, on channel 0:
//   client -> server  hello    0 char[4] "MIVH" | 4 name bytes (0..MAX_HELLO_NAME, no NUL)
//                     rejoin   0 char[4] "MIVH" | 4 name bytes | NUL | uint8[16] token
//   server -> client  welcome  0 char[4] "MIVW" | 4 int32 the client's player id
//                     token    0 char[4] "MIVT" | 4 uint8[16] the rejoin token
// The server raises the arrival after the hello; the client reports its connect complete
// on the welcome, so every game message it sends comes after the server knows it. The
// token follows the welcome; a program that does not know it reads it as an unknown game
// message and drops it, and reads a rejoin hello's name up to its NUL.
constexpr size_t MAX_HELLO_NAME = 259;
constexpr size_t REJOIN_TOKEN_SIZE = 16;
using RejoinToken = std::array<uint8_t, REJOIN_TOKEN_SIZE>;
std::vector<uint8_t> BuildHello(const std::string& name, const RejoinToken* token = nullptr);
// `token` (may be null) is set, and `hasToken` true, for a rejoin.
bool ParseHello(const uint8_t* data, size_t size, std::string& name, RejoinToken* token = nullptr,
                bool* hasToken = nullptr);
std::vector<uint8_t> BuildWelcome(int32_t playerId);
bool ParseWelcome(const uint8_t* data, size_t size, int32_t& playerId);
std::vector<uint8_t> BuildTokenMessage(const RejoinToken& token);
bool ParseTokenMessage(const uint8_t* data, size_t size, RejoinToken& token);
// An unguessable token from the system's random source.
RejoinToken NewRejoinToken();

// The ENet side of a hosted game. Delivers arrivals (after the client's hello, with its
// name), departures, received bytes and how each link is doing to the IServerHandler, all
// on the transport's one thread. A link that breaks without a leave is offered to the
// handler for a rejoin: the client may come back with its token within the grace period
// and keeps its id. Sends from any thread keep their order; they leave at once
// from the sender when the transport is free, and through its thread otherwise. Channel 0
// carries high-priority messages, channel 1 the others; both reliable and ordered.
//
// The same UDP port answers host searches (CHostDiscovery): their datagrams are picked out
// before ENet reads them.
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

    uint16_t Port() const { return port; }
    // Where the host's own client connects: "127.0.0.1:<port>".
    std::string LocalAddress() const;
    SessionInstanceId InstanceId() const { return instance; }
    // Players who said hello and are still here.
    size_t PlayerCount() const { return playerCount; }

    static constexpr uint32_t CLOSE_LINGER_MS = 1000;

private:
    struct Peer {
        int32_t id = 0;  // 0 until the hello
        uint64_t connectedAt = 0;
        bool leaving = false;  // told to go; what it sends is ignored
        bool silent = false;   // not heard from for notAnsweringMs
        RejoinToken token{};
    };
    // A player whose link broke, waiting for its rejoin.
    struct Away {
        RejoinToken token{};
        uint64_t until = 0;
    };

    ENetHost* CreateHost(int32_t port);
    void OnEvent(ENetHost* host, ENetEvent& event);
    void OnConnect(ENetPeer* peer);
    void OnReceive(ENetPeer* peer, const ENetEvent& event);
    void OnDisconnect(ENetPeer* peer, uint32_t data);
    void Welcome(ENetPeer* peer, Peer& state);
    bool Rejoin(ENetPeer* peer, Peer& state, const RejoinToken& token);
    void WatchLinks(uint64_t now);
    void OnTick(ENetHost* host);
    void DropStalledHandshakes(ENetHost* host, uint64_t now);
    void LetGo(ENetPeer* peer, TransportDisconnectReason reason);
    bool AnswerSearch(ENetHost* host);
    void BeginClose(ENetHost* host);
    void Send(ENetHost* host, int32_t playerId, const std::vector<uint8_t>& bytes, uint8_t channel);
    void Queue(int32_t playerId, const uint8_t* data, size_t size, SendPriority priority);
    static uint64_t NowMs();

    IServerHandler& handler;
    const TransportLimits limits;
    CEnetHostThread loop;
    std::mutex closeMutex;
    std::atomic<uint16_t> port{0};
    std::atomic<size_t> playerCount{0};
    SessionInstanceId instance{};
    std::string sessionName;

    // Under the host lock: the service thread, or a send run by its caller.
    std::unordered_map<ENetPeer*, Peer> peers;
    std::unordered_map<int32_t, ENetPeer*> byId;
    // Peers ENet holds that have not connected (yet): when each was first seen.
    std::unordered_map<ENetPeer*, uint64_t> handshakes;
    CSourceBudgets searchAnswers;
    std::unordered_map<int32_t, Away> away;
    int32_t nextPlayerId = FIRST_PLAYER_ID;
    bool closing = false;
    uint64_t closeDeadline = 0;

    // Ids count up from here: far from 0 (no player), SOLO_PLAYER_ID and table numbers, so
    // a mixed-up id shows at once.
    static constexpr int32_t FIRST_PLAYER_ID = 0x00010001;
};
