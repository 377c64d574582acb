#pragma once
#include <cstdint>

// How often something may happen: `burst` times at once, then `perSecond` on average.
// Starts full. The caller brings the time (milliseconds of any steady clock), so the same
// bucket runs on the real clock and on a test's manual one.
class CTokenBucket {
public:
    CTokenBucket() = default;
    CTokenBucket(double perSecond, double burst, uint64_t nowMs = 0);

    // True (and one token spent) when the event may happen now.
    bool Take(uint64_t nowMs);
    // Whether Take would be true now (nothing spent).
    bool Ready(uint64_t nowMs);

private:
    void Refill(uint64_t nowMs);

    double perMs = 0;
    double capacity = 0;
    double tokens = 0;
    uint64_t lastMs = 0;
};
