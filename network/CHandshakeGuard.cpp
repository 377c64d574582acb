/*
 * Counts unproven connects and watches the pending ones, and turns either reaching the threshold
 * into a deadline until which cookies are demanded. Admit updates that state first and judges
 * second, so the connect that reaches the threshold already falls under the rule it switched on.
 */
#include "CHandshakeGuard.h"

namespace {
constexpr uint64_t WINDOW_MS = 1000;
}

CHandshakeGuard::CHandshakeGuard(const TransportLimits& limits) : limits(limits) {}

void CHandshakeGuard::Hold(uint64_t nowMs) {
    // A threshold of 0 leaves the cookie off for good.
    if (limits.cookieThreshold > 0) cookieUntil = nowMs + limits.cookieHoldMs;
}

void CHandshakeGuard::Observe(size_t pending, uint64_t nowMs) {
    if (limits.cookieThreshold > 0 && pending >= limits.cookieThreshold) Hold(nowMs);
}

bool CHandshakeGuard::CookieAsked(const Load& load, uint64_t nowMs) const {
    return CookieOn(nowMs) || load.pendingFromAddress >= limits.pendingPerAddress;
}

bool CHandshakeGuard::Admit(uint32_t host, uint16_t port, uint32_t connectData, const Load& load,
                            uint64_t nowMs) {
    Observe(load.pending, nowMs);
    const bool proven = connectData != 0 && cookie.Valid(host, port, connectData, nowMs);
    if (!proven) {
        if (nowMs - windowStart >= WINDOW_MS) {
            windowStart = nowMs;
            unprovenInWindow = 0;
        }
        if (++unprovenInWindow >= limits.cookieThreshold) Hold(nowMs);
    }
    // With 2 free slots and 2 kept, only a rejoin address gets in, cookie or not.
    const bool let = (proven || !CookieAsked(load, nowMs)) &&
                     (load.rejoinAddress || load.freeSlots > load.keptForRejoins);
    if (!let) ++dropped;
    return let;
}
