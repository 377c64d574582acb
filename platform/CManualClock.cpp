/*
 * Drives a timer schedule from a counter that moves only inside Advance.
 */
#include "CManualClock.h"

TimerId CManualClock::Start(uint32_t delayMs, uint32_t, bool periodic, TimerCallback callback,
                            intptr_t user, TimerGroupId group) {
    return schedule.Add(now, delayMs, periodic, std::move(callback), user, group);
}

void CManualClock::Kill(TimerId id) { schedule.Remove(id); }

void CManualClock::Advance(uint64_t ms) {
    const uint64_t end = now + ms;
    while (auto next = schedule.NextDue()) {
        if (*next > end) break;
        // Time stops at each due time before the callback runs, so a timer started there counts
        // from that moment. An overdue timer does not turn time back.
        if (*next > now) now = *next;
        if (auto due = schedule.PopDue(now)) due->callback(due->id, due->user);
    }
    now = end;
}
