// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// ENet connects that never finish their handshake, sent at a steady rate from a thread in
// the namespace it was made in, until destroyed:
// - Forged: from a raw socket, each with a source address and port of its own, drawn at
//   random from 198.18.0.0/15 (or all from `forgedFrom` with random ports);
// - Plain: from the given local addresses in turn (a UDP socket bound to each), the verify
//   the server sends back never answered.
class CConnectFlood {
public:
    struct Plan {
        std::string to;  // the server's IPv4 address
        uint16_t port = 0;
        int perSecond = 1000;
        bool forged = true;
        std::string forgedFrom;          // "" = random sources
        std::vector<std::string> from;  // plain: the addresses to send from
    };

    // Construct inside the namespace (CHomeNetwork::RunIn): the thread stays there.
    explicit CConnectFlood(Plan plan);
    ~CConnectFlood();
    CConnectFlood(const CConnectFlood&) = delete;
    CConnectFlood& operator=(const CConnectFlood&) = delete;

    bool Running() const { return ok; }
    uint64_t Sent() const { return sent; }

    // An ENet connect datagram as a client sends it (no checksum, no compression).
    static std::vector<uint8_t> EnetConnect(uint32_t connectId);

private:
    void Run();
    bool SendForged(uint32_t n);
    bool SendPlain(uint32_t n);

    const Plan plan;
    std::vector<int> sockets;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    bool ok = false;
    std::thread thread;
};
