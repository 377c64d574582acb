#pragma once
#include <cstddef>
#include <cstdint>

#include "CHandshakeCookie.h"
#include "TransportLink.h"

// Decides, before ENet reads it, whether a connect may have one of the host's peer slots.
// A slot is held from the first datagram until the handshake and the hello are done, so
// without this a stranger sending connects (from forged addresses, or its own) keeps every
// newcomer out. The rules, in order:
// - a connect that carries a valid cookie (CHandshakeCookie) is proven: it passes the first two;
// - while the cookie is on, an unproven connect is dropped. It switches on when
//   `cookieThreshold` connects are pending at once or arrive unproven within a second, and
//   stays on until that has not happened for `cookieHoldMs`;
// - an address with `pendingPerAddress` connects pending must prove itself too;
// - the last free slots are kept for the seats of broken links (a rejoin from where such
//   a link came from may have them).
// Owned by the transport's thread; the caller brings the time and what the host holds.
class CHandshakeGuard {
public:
    struct Load {
        size_t pending = 0;             // handshakes under way and connections yet to say hello
        size_t pendingFromAddress = 0;  // of those, from the connect's address
        size_t freeSlots = 0;           // peer slots ENet has free
        size_t keptForRejoins = 0;      // seats held for broken links
        bool rejoinAddress = false;     // a broken link came from the connect's address
    };

    explicit CHandshakeGuard(const TransportLimits& limits);

    // A connect from host:port (network order) with `connectData`: true = ENet may take it.
    bool Admit(uint32_t host, uint16_t port, uint32_t connectData, const Load& load, uint64_t nowMs);
    // Whether a cookie request from an address with this load is answered: only when its
    // connects would need one.
    bool CookieAsked(const Load& load, uint64_t nowMs) const;
    // From the transport's beat: how many are pending now.
    void Observe(size_t pending, uint64_t nowMs);
    bool CookieOn(uint64_t nowMs) const { return nowMs < cookieUntil; }

    const CHandshakeCookie& Cookie() const { return cookie; }
    // Connects dropped so far (for the log and tests).
    uint64_t Dropped() const { return dropped; }

private:
    void Hold(uint64_t nowMs);

    const TransportLimits limits;
    CHandshakeCookie cookie;
    uint64_t cookieUntil = 0;
    uint64_t windowStart = 0;  // the second in which unproven connects are counted
    size_t unprovenInWindow = 0;
    uint64_t dropped = 0;
};
