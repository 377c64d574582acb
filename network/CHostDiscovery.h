#pragma once
#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WireMessages.h"

// Finding hosted games. A search sends a request carrying APPLICATION_GUID to an address
// typed by the player, or as a broadcast on the local network; every host of the game that
// hears it answers with its session name, its instance id and its player count. The
// searcher measures the round trip itself.
//
// Searches travel on the game port itself: the host's ENet socket picks our datagrams out
// before ENet reads them (CTransportServer). Every datagram of ours begins with "MIV",
// and ENet reads a first byte 'M' (0x4D) as a compressed packet, which our hosts (no
// compressor) drop anyway: no ENet traffic can be taken for a search.
//
//   request  0 char[4] "MIVQ" | 4 char[38] APPLICATION_GUID | 42 uint32 search token
//            46 uint64 send time (searcher's clock, us) | 54 zero padding up to 296 bytes
//   answer   0 char[4] "MIVA" | 4 uint32 search token | 8 uint64 send time, echoed
//            16 uint8[16] session instance id | 32 int32 players connected
//            36 char[260] session name, NUL-terminated
// An answer is never larger than the request that asked for it (both 296 bytes), so a
// forged sender address cannot turn a host into an amplifier. Integers little-endian.

// Splits an address as the player types it, "host" or "host:port", at the first colon.
// No port, an empty one or 0 give DEFAULT_GAME_PORT; anything else must be a number
// 1..65535. The host part may be empty (the local network). False when the port is bad.
bool ParseHostAddress(const std::string& text, std::string& host, uint16_t& port);

constexpr size_t DISCOVERY_DATAGRAM_SIZE = 296;
constexpr size_t SESSION_NAME_FIELD = 260;

using SessionInstanceId = std::array<uint8_t, 16>;

// What a host says about itself.
struct SessionDescription {
    std::string name;
    SessionInstanceId instance{};
    int32_t players = 0;  // clients connected, the host's own included
};

// One answer, as a searcher hears it.
struct HostAnswer {
    SessionDescription session;
    std::string address;  // "a.b.c.d:port", ready for CTransportClient::Connect
    uint32_t pingMs = 0;  // round trip of this answer's request
};

// True when the datagram is one of ours (a request, an answer or a damaged one).
bool IsDiscoveryDatagram(const uint8_t* data, size_t size);
// Host side: writes the answer to a request of this game into `out`; returns its size, or
// 0 when the datagram is not such a request (or `out` is too small).
size_t AnswerDiscoveryRequest(const uint8_t* data, size_t size, const SessionDescription& session,
                              uint8_t* out, size_t capacity);
// Searcher side, for tests and tools.
std::vector<uint8_t> BuildDiscoveryRequest(uint32_t token, uint64_t sendTimeUs);
bool ParseDiscoveryAnswer(const uint8_t* data, size_t size, uint32_t& token, uint64_t& sendTimeUs,
                          SessionDescription& session);

// Ipv6: the address is IPv6, or a name with IPv6 addresses only, which the game cannot reach.
enum class SearchStart { Started, BadAddress, Ipv6, Failed };

// A running search for hosts, as the session connector sees it.
class ISessionSearch {
public:
    using AnswerCallback = std::function<void(const HostAnswer&)>;
    virtual ~ISessionSearch() = default;
    // Searches at "host[:port]", or the local network when the host part is empty, and
    // repeats every RetryIntervalMs() until Stop(). Answers come on the search's own thread.
    virtual SearchStart Start(const std::string& address, AnswerCallback onAnswer) = 0;
    // After Stop() returns no answer is delivered any more. Not from inside a callback.
    virtual void Stop() = 0;
    virtual uint32_t RetryIntervalMs() const = 0;
};

// The real search: one UDP socket and a thread that sends and listens.
class CHostDiscovery : public ISessionSearch {
public:
    // Requests go out every retryIntervalMs (a lost datagram is made up for by the next).
    static constexpr uint32_t DEFAULT_RETRY_INTERVAL_MS = 1500;

    explicit CHostDiscovery(uint32_t retryIntervalMs = DEFAULT_RETRY_INTERVAL_MS);
    ~CHostDiscovery() override;  // Stop()
    CHostDiscovery(const CHostDiscovery&) = delete;
    CHostDiscovery& operator=(const CHostDiscovery&) = delete;

    // Resolves the host part on the calling thread (a name may take a moment); BadAddress
    // when it does not resolve or the port is not a port, Ipv6 when it names only IPv6
    // addresses. A running search is stopped first.
    SearchStart Start(const std::string& address, AnswerCallback onAnswer) override;
    void Stop() override;
    uint32_t RetryIntervalMs() const override { return retryIntervalMs; }

    // Where a local-network search on `port` goes: 255.255.255.255 and the broadcast address
    // of every IPv4 interface that has one (the all-ones address fails without a default route).
    static std::vector<sockaddr_in> BroadcastTargets(uint16_t port);

private:
    void Run(AnswerCallback onAnswer);
    void SendRequests();
    void ReadAnswers(const AnswerCallback& onAnswer);

    const uint32_t retryIntervalMs;
    std::vector<sockaddr_in> targets;
    int socketFd = -1;
    int wakeFd = -1;
    uint32_t token = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
