#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A stateless proof that a connecting client receives what is sent to its address: the
// server answers a cookie request with a keyed hash of the source address and port, and the
// client puts it in the data of ENet's connect. A forged source never sees the answer, so
// while the cookie is asked for its connects are dropped before ENet gives them a peer slot.
// Nothing is kept per request.
//
//   request  0 char[4] "MIVC" | 4 uint32 nonce | 8 uint8[4] zero    (never smaller than the answer)
//   answer   0 char[4] "MIVK" | 4 uint32 nonce | 8 uint32 cookie
//
// A program that does not know them drops both datagrams as broken ENet packets.
class CHandshakeCookie {
public:
    static constexpr size_t DATAGRAM_SIZE = 12;
    // A cookie is good in the period it was given and the next one.
    static constexpr uint64_t PERIOD_MS = 15000;

    CHandshakeCookie();  // a fresh random key

    // Addresses in network order, as ENet keeps them.
    uint32_t For(uint32_t host, uint16_t port, uint64_t nowMs) const;
    bool Valid(uint32_t host, uint16_t port, uint32_t cookie, uint64_t nowMs) const;

    static std::vector<uint8_t> BuildRequest(uint32_t nonce);
    static bool ParseRequest(const uint8_t* data, size_t size, uint32_t& nonce);
    static std::vector<uint8_t> BuildAnswer(uint32_t nonce, uint32_t cookie);
    static bool ParseAnswer(const uint8_t* data, size_t size, uint32_t& nonce, uint32_t& cookie);

private:
    uint32_t ForPeriod(uint32_t host, uint16_t port, uint64_t period) const;
    std::array<uint8_t, 16> key{};
};

// True when `data` is a datagram that asks ENet for a new connection (its first command is
// a connect); `connectData` is then the 32 bits the client gave enet_host_connect, and
// `connectId` the connection's id as ENet keeps it (unconverted).
bool ReadEnetConnect(const uint8_t* data, size_t size, uint32_t& connectData, uint32_t& connectId);
