/*
 * Makes and checks the 32-bit cookies, packs them into 12-byte datagrams, and reads ENet's connect
 * packets far enough to find the cookie a client sent back. Making and checking both go through
 * ForPeriod, so a cookie is recomputed from address, port and time instead of being looked up. A
 * cookie must be checked by the object that made it, since that one holds the key.
 */
#include "CHandshakeCookie.h"

#include <enet/enet.h>
#include <sodium.h>

#include <cstdlib>
#include <cstring>

namespace {
constexpr char REQUEST_MAGIC[4] = {'M', 'I', 'V', 'C'};
constexpr char ANSWER_MAGIC[4] = {'M', 'I', 'V', 'K'};

void PutUint32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetUint32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
}  // namespace

CHandshakeCookie::CHandshakeCookie() {
    // sodium_init returns 1 when the library is already set up, so a second object gets through;
    // only a negative result is a failure.
    if (sodium_init() < 0) std::abort();  // no random source at all: nothing is safe
    crypto_shorthash_keygen(key.data());
}

uint32_t CHandshakeCookie::ForPeriod(uint32_t host, uint16_t port, uint64_t period) const {
    uint8_t in[14];
    std::memcpy(in, &host, 4);
    std::memcpy(in + 4, &port, 2);
    // 4 + 2 + 8 bytes fill the 14 exactly; copying field by field keeps struct padding out of the
    // hash.
    std::memcpy(in + 6, &period, 8);
    uint8_t out[crypto_shorthash_BYTES];
    crypto_shorthash(out, in, sizeof in, key.data());
    return GetUint32(out);
}

uint32_t CHandshakeCookie::For(uint32_t host, uint16_t port, uint64_t nowMs) const {
    return ForPeriod(host, port, nowMs / PERIOD_MS);
}

bool CHandshakeCookie::Valid(uint32_t host, uint16_t port, uint32_t cookie, uint64_t nowMs) const {
    const uint64_t period = nowMs / PERIOD_MS;
    // A cookie given at 14000 ms (period 0) still passes at 29999 (period 1) and fails from 30000
    // (period 2). The test for period 0 keeps the subtraction from wrapping.
    return cookie == ForPeriod(host, port, period) || (period > 0 && cookie == ForPeriod(host, port, period - 1));
}

std::vector<uint8_t> CHandshakeCookie::BuildRequest(uint32_t nonce) {
    std::vector<uint8_t> b(DATAGRAM_SIZE, 0);
    std::memcpy(b.data(), REQUEST_MAGIC, 4);
    PutUint32(&b[4], nonce);
    return b;
}

bool CHandshakeCookie::ParseRequest(const uint8_t* data, size_t size, uint32_t& nonce) {
    if (!data || size != DATAGRAM_SIZE || std::memcmp(data, REQUEST_MAGIC, 4) != 0) return false;
    nonce = GetUint32(data + 4);
    return true;
}

std::vector<uint8_t> CHandshakeCookie::BuildAnswer(uint32_t nonce, uint32_t cookie) {
    std::vector<uint8_t> b(DATAGRAM_SIZE, 0);
    std::memcpy(b.data(), ANSWER_MAGIC, 4);
    PutUint32(&b[4], nonce);
    PutUint32(&b[8], cookie);
    return b;
}

bool CHandshakeCookie::ParseAnswer(const uint8_t* data, size_t size, uint32_t& nonce, uint32_t& cookie) {
    if (!data || size != DATAGRAM_SIZE || std::memcmp(data, ANSWER_MAGIC, 4) != 0) return false;
    nonce = GetUint32(data + 4);
    cookie = GetUint32(data + 8);
    return true;
}

bool ReadEnetConnect(const uint8_t* data, size_t size, uint32_t& connectData, uint32_t& connectId) {
    if (!data || size < 2) return false;
    const uint16_t peerWord = ENET_NET_TO_HOST_16(*reinterpret_cast<const enet_uint16*>(data));
    // ENet puts flags and session bits in the same word as the peer id. A client that has no peer
    // yet sends the maximum id, so any other value belongs to an existing connection.
    if ((peerWord & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) != ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return false;
    // Compressed connects are not ours (we set no compressor); ENet drops them itself.
    if (peerWord & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;
    const size_t headerSize = (peerWord & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (size < headerSize + sizeof(ENetProtocolConnect)) return false;
    ENetProtocolConnect connect;
    std::memcpy(&connect, data + headerSize, sizeof connect);
    if ((connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;
    connectData = ENET_NET_TO_HOST_32(connect.data);
    connectId = connect.connectID;
    return true;
}
