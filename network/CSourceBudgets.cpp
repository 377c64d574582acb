/*
 * Decides whether a request from an address may be served by charging token buckets in turn. Take
 * adds or refreshes the address's entry, and calls Forget when a new address finds the table full;
 * Spent asks the same bucket but adds no entry.
 */
#include "CSourceBudgets.h"

#include <algorithm>

CSourceBudgets::CSourceBudgets(double perSecond, double burst, double totalPerSecond,
                               size_t maxSources)
    : perSecond(perSecond), burst(burst), maxSources(std::max<size_t>(maxSources, 1)),
      total(totalPerSecond, totalPerSecond), newcomers(totalPerSecond / 2, totalPerSecond / 2) {}

void CSourceBudgets::Forget() {
    // A source that has returned leaves the queue here but stays in the table, so later calls need
    // not pass over it again.
    while (!firstHeard.empty()) {
        const uint32_t oldest = firstHeard.front();
        firstHeard.pop_front();
        auto it = sources.find(oldest);
        if (it != sources.end() && !it->second.returning) {
            sources.erase(it);
            return;
        }
    }
    // Every source has asked again: the quietest goes.
    auto quietest = sources.begin();
    for (auto it = sources.begin(); it != sources.end(); ++it)
        if (it->second.lastMs < quietest->second.lastMs) quietest = it;
    if (quietest != sources.end()) sources.erase(quietest);
}

bool CSourceBudgets::Spent(uint32_t source, uint64_t nowMs) {
    auto it = sources.find(source);
    return it != sources.end() && !it->second.bucket.Ready(nowMs);
}

bool CSourceBudgets::Take(uint32_t source, uint64_t nowMs) {
    auto it = sources.find(source);
    if (it == sources.end()) {
        // Room is made before the insert, so the newcomer cannot be the one forgotten.
        if (sources.size() >= maxSources) Forget();
        it = sources.emplace(source, Source{CTokenBucket(perSecond, burst, nowMs), nowMs}).first;
        firstHeard.push_back(source);
        // The source's own budget first: one loud source must not spend the others' share.
        return it->second.bucket.Take(nowMs) && newcomers.Take(nowMs) && total.Take(nowMs);
    }
    it->second.lastMs = nowMs;
    it->second.returning = true;
    // The source's token stays spent even when the total refuses.
    return it->second.bucket.Take(nowMs) && total.Take(nowMs);
}
