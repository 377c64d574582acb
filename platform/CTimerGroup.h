#pragma once
#include <cstdint>
#include <utility>

#include "ITimerService.h"

// The timers of one owner (an engine, a connector). Destroying the group, or closing it,
// kills them all and waits for one of their callbacks that runs right now on the timer
// thread: afterwards none of them reaches the owner again. The owner closes its group
// before anything its callbacks use goes, and never while holding a lock they take.
class CTimerGroup {
public:
    explicit CTimerGroup(ITimerService& timers) : timers(timers), group(timers.NewGroup()) {}
    ~CTimerGroup() { Close(); }
    CTimerGroup(const CTimerGroup&) = delete;
    CTimerGroup& operator=(const CTimerGroup&) = delete;

    TimerId Start(uint32_t delayMs, uint32_t resolutionMs, bool periodic, TimerCallback callback,
                  intptr_t user = 0) {
        return timers.Start(delayMs, resolutionMs, periodic, std::move(callback), user, group);
    }
    void Kill(TimerId id) { timers.Kill(id); }
    void Close() { timers.CloseGroup(group); }
    uint64_t NowMs() const { return timers.NowMs(); }

private:
    ITimerService& timers;
    const TimerGroupId group;
};
