#include "CTokenBucket.h"

#include <algorithm>

CTokenBucket::CTokenBucket(double perSecond, double burst, uint64_t nowMs)
    : perMs(std::max(perSecond, 0.0) / 1000.0), capacity(std::max(burst, 1.0)),
      tokens(capacity), lastMs(nowMs) {}

void CTokenBucket::Refill(uint64_t nowMs) {
    // A clock that went back (a bucket made with another clock's time) only stops the refill.
    if (nowMs > lastMs) tokens = std::min(capacity, tokens + static_cast<double>(nowMs - lastMs) * perMs);
    lastMs = std::max(lastMs, nowMs);
}

bool CTokenBucket::Ready(uint64_t nowMs) {
    Refill(nowMs);
    return tokens >= 1.0;
}

bool CTokenBucket::Take(uint64_t nowMs) {
    Refill(nowMs);
    if (tokens < 1.0) return false;
    tokens -= 1.0;
    return true;
}
