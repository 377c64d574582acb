#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "CTokenBucket.h"

// One CTokenBucket per source address (IPv4, network order), for a server that answers
// datagrams, and `total` for all of them together. A source heard for the first time draws
// from a newcomers' share as well (half the total): forged sources, each used once, cannot
// spend what sources that ask again (a real searcher asks every second or two) are owed.
// The table keeps at most `maxSources` addresses; the sources heard only once are
// forgotten first, oldest first.
class CSourceBudgets {
public:
    CSourceBudgets(double perSecond, double burst, double totalPerSecond, size_t maxSources = 4096);

    // True (and one token spent, the source's and the total's) when `source` may be served.
    bool Take(uint32_t source, uint64_t nowMs);
    // True when `source` is known and has no token of its own left (nothing spent).
    bool Spent(uint32_t source, uint64_t nowMs);

private:
    struct Source {
        CTokenBucket bucket;
        uint64_t lastMs = 0;
        bool returning = false;  // heard more than once
    };
    void Forget();

    const double perSecond;
    const double burst;
    const size_t maxSources;
    CTokenBucket total;
    CTokenBucket newcomers;
    std::unordered_map<uint32_t, Source> sources;
    std::deque<uint32_t> firstHeard;  // sources in the order first heard (some since returned)
};
