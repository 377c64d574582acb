// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both ends of a game's ENet link agree on: the limits that bound a peer, why the
// server ends a connection, and the handshake before the first game message.
#include <enet/enet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <string>
#include <vector>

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
    // An ENet handshake that has not completed this soon is given up on: a real one takes a
    // round trip, and a forged one would otherwise hold a peer slot.
    uint32_t handshakeTimeoutMs = 500;
    // Unfinished handshakes (and connections yet to say hello) from one address at once;
    // beyond it that address must answer the cookie first.
    size_t pendingPerAddress = 4;
    // This many unfinished handshakes at once switch the cookie on for everybody, and it
    // stays on until none have piled up for cookieHoldMs. 0 = never.
    size_t cookieThreshold = 16;
    uint32_t cookieHoldMs = 10000;
    // Hellos (joins and rejoins) from one address: as many at once as may connect from
    // it, then this many a second.
    double joinsPerSecond = 4;
    double joinBurst = 16;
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
    DISCONNECT_KICKED = 7,    // sent away by the server's operator
    DISCONNECT_NO_WATCHERS = 8,  // the game has no room for another watcher
    DISCONNECT_BUSY = 9,      // too many joins from this address just now: try again soon
};

// The handshake that comes before any game message, on channel 0:
//   client -> server  hello    0 char[4] "MIVH" | 4 name bytes (0..MAX_HELLO_NAME, no NUL)
//                     rejoin   0 char[4] "MIVH" | 4 name bytes | NUL | uint8[16] token
//                     watch    0 char[4] "MIVH" | 4 name bytes | NUL | 'W'
//   server -> client  welcome  0 char[4] "MIVW" | 4 int32 the client's player id
//                     token    0 char[4] "MIVT" | 4 uint8[16] the rejoin token
// The server raises the arrival after the hello; the client reports its connect complete
// on the welcome, so every game message it sends comes after the server knows it. The
// token follows the welcome; a program that does not know it reads it as an unknown game
// message and drops it, and reads a rejoin hello's name up to its NUL: a watcher's hello is
// a player's hello there.
//
// A rejoin with no secret on the wire, an optional addition both new ends use: the token
// only names the seat, and the key agreed at the welcome (libsodium's crypto_kx, the
// client's public key in its hello, the server's after the token) proves it:
//   client -> server  hello    0 "MIVH" | 4 name bytes | NUL | 'K' | uint8[32] client key
//                     rejoin   0 "MIVH" | 4 name bytes | NUL | uint8[16] token | 'K' | uint8[32]
//   server -> client  key      0 "MIVX" | 4 uint8[32] the server's key (after the token)
//                     challenge 0 "MIVC" | 4 uint8[32] nonce (before the rejoin's welcome)
//   client -> server  answer   0 "MIVA" | 4 uint8[32] crypto_auth(nonce, the agreed key)
// An old server reads a keyed hello as a plain one (what follows the NUL is no token) and
// never sends its key, so the client rejoins it as before; an old client sends no key, is
// sent none, and its seat is taken back with the token alone, as before.
constexpr size_t MAX_HELLO_NAME = 259;
constexpr size_t REJOIN_TOKEN_SIZE = 16;
constexpr size_t LINK_KEY_SIZE = 32;  // crypto_kx's public and session keys, crypto_auth's tag
using RejoinToken = std::array<uint8_t, REJOIN_TOKEN_SIZE>;
using LinkKey = std::array<uint8_t, LINK_KEY_SIZE>;
std::vector<uint8_t> BuildHello(const std::string& name, const RejoinToken* token = nullptr,
                                bool watch = false, const LinkKey* publicKey = nullptr);
// `token` (may be null) is set, and `hasToken` true, for a rejoin; `watch` says whether
// the client asks to watch; `publicKey` is set, and `hasKey` true, for a keyed hello.
bool ParseHello(const uint8_t* data, size_t size, std::string& name, RejoinToken* token = nullptr,
                bool* hasToken = nullptr, bool* watch = nullptr, LinkKey* publicKey = nullptr,
                bool* hasKey = nullptr);
enum class LinkKeyMessage { ServerKey, Challenge, Answer };
std::vector<uint8_t> BuildLinkKeyMessage(LinkKeyMessage kind, const LinkKey& bytes);
bool ParseLinkKeyMessage(const uint8_t* data, size_t size, LinkKeyMessage kind, LinkKey& bytes);
std::vector<uint8_t> BuildWelcome(int32_t playerId);
bool ParseWelcome(const uint8_t* data, size_t size, int32_t& playerId);
std::vector<uint8_t> BuildTokenMessage(const RejoinToken& token);
bool ParseTokenMessage(const uint8_t* data, size_t size, RejoinToken& token);
// Fills `out` with an unguessable token from the system's random source; false (errno
// set) when that source fails: a host must not hand out guessable tokens, so it says so and
// refuses. `fill` stands for getrandom(2) (tests give one that fails).
using RandomFill = ssize_t (*)(void* buffer, size_t size, unsigned flags);
bool NewRejoinToken(RejoinToken& out, RandomFill fill = nullptr);
