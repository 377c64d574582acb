/*
 * Keeps for each held id the time its next repeat is due. Press sets that time, Due moves it on
 * while counting, and NextIn tells how long a caller can wait. The callers supply the time, so it
 * must come from one clock.
 */
#include "CKeyRepeat.h"

#include <algorithm>

void CKeyRepeat::SetTiming(int delayMs, int perSecond) {
    delay = static_cast<uint64_t>(std::max(delayMs, 1));
    // Whole milliseconds: 30 a second gives 33. The outer limit keeps rates above 1000 from giving
    // an interval of 0.
    interval = static_cast<uint64_t>(std::max(1000 / std::max(perSecond, 1), 1));
}

void CKeyRepeat::Press(int id, uint64_t nowMs) {
    if (!Held(id))
        held.push_back({id, nowMs + delay});
}

void CKeyRepeat::Release(int id) {
    held.erase(std::remove_if(held.begin(), held.end(), [id](const Hold& h) { return h.id == id; }),
               held.end());
}

bool CKeyRepeat::Held(int id) const {
    return std::any_of(held.begin(), held.end(), [id](const Hold& h) { return h.id == id; });
}

int CKeyRepeat::Due(int id, uint64_t nowMs) {
    for (Hold& h : held) {
        if (h.id != id)
            continue;
        int count = 0;
        // With next at 500, an interval of 33 and now at 600, this counts 500 and 533, and next
        // becomes 566. That is still past, so it moves to 633.
        while (h.next <= nowMs && count < MAX_CATCH_UP) {
            ++count;
            h.next += interval;
        }
        // after a long stall the next repeat counts from now, not from the missed ones
        if (h.next <= nowMs)
            h.next = nowMs + interval;
        return count;
    }
    return 0;
}

int64_t CKeyRepeat::NextIn(uint64_t nowMs) const {
    int64_t soonest = -1;
    for (const Hold& h : held) {
        // Compared first because the unsigned difference would wrap for an overdue repeat.
        const int64_t in = h.next > nowMs ? static_cast<int64_t>(h.next - nowMs) : 0;
        if (soonest < 0 || in < soonest)
            soonest = in;
    }
    return soonest;
}
