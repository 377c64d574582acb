/*
 * Decides whether a source may be served by charging its own bucket, then the shared one, and
 * drops the least recently seen source when a new one finds the table full.
 */
#include "CSourceBudgets.h"

#include <algorithm>

// The shared bucket's burst equals one second of its rate.
CSourceBudgets::CSourceBudgets(double perSecond, double burst, double totalPerSecond,
                               size_t maxSources)
    : perSecond(perSecond), burst(burst), maxSources(std::max<size_t>(maxSources, 1)),
      total(totalPerSecond, totalPerSecond) {}

void CSourceBudgets::ForgetQuietest() {
    auto quietest = sources.begin();
    for (auto it = sources.begin(); it != sources.end(); ++it)
        if (it->second.lastMs < quietest->second.lastMs) quietest = it;
    if (quietest != sources.end()) sources.erase(quietest);
}

bool CSourceBudgets::Take(uint32_t source, uint64_t nowMs) {
    auto it = sources.find(source);
    if (it == sources.end()) {
        if (sources.size() >= maxSources) ForgetQuietest();
        it = sources.emplace(source, Source{CTokenBucket(perSecond, burst, nowMs), nowMs}).first;
    }
    // Refused requests count as activity too, so a loud source is not the one forgotten.
    it->second.lastMs = nowMs;
    // The source's own budget first: one loud source must not spend the others' share.
    return it->second.bucket.Take(nowMs) && total.Take(nowMs);
}
