#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "CTokenBucket.h"

// One CTokenBucket per source address (IPv4, network order), for a server that answers
// datagrams. The table keeps at most `maxSources` addresses: a flood from forged addresses
// pushes out the quietest ones instead of growing it, and `total` bounds what all of them
// get together.
class CSourceBudgets {
public:
    CSourceBudgets(double perSecond, double burst, double totalPerSecond, size_t maxSources = 256);

    // True (and one token spent, the source's and the total's) when `source` may be served.
    bool Take(uint32_t source, uint64_t nowMs);

private:
    struct Source {
        CTokenBucket bucket;
        uint64_t lastMs = 0;
    };
    void ForgetQuietest();

    const double perSecond;
    const double burst;
    const size_t maxSources;
    CTokenBucket total;
    std::unordered_map<uint32_t, Source> sources;
};
