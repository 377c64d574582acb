// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

// A star of network namespaces around a server's: each other namespace has one address of its
// own on a link to the server's, so that a server sees each of them as one address.
//
//   side k  10.80.k.2 --- 10.80.k.1  server
//
// The server's namespace routes what it sends to unknown addresses (answers to forged
// sources) back to side 1, where they are dropped; it does not filter by source, so a
// forged datagram arrives as a real one would from the Internet. Needs root; the names
// carry the process id.
class CAttackNetwork {
public:
    explicit CAttackNetwork(int sides);
    ~CAttackNetwork();
    CAttackNetwork(const CAttackNetwork&) = delete;
    CAttackNetwork& operator=(const CAttackNetwork&) = delete;

    bool Ready() const { return ready; }
    // The address side k has, and the server's address on side k's link.
    static std::string SideAddress(int k) { return "10.80." + std::to_string(k) + ".2"; }
    static std::string ServerAddress(int k) { return "10.80." + std::to_string(k) + ".1"; }
    // The server's end of side k's link.
    static std::string ServerInterface(int k);
    static std::string SideInterface(int k);
    // Adds another address to side k (10.80.k.N): its programs may bind to it.
    bool AddAddress(int k, int n);

    std::string server;
    std::vector<std::string> sides;

private:
    bool ready = false;
};
