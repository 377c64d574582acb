#pragma once
#include "CTimerSchedule.h"
#include "ITimerService.h"

// A timer service whose time only moves when told: Advance() fires every due timer in
// order on the calling thread. Tests and the trace tool use it so that a whole game is
// the same for a given seed. Single-threaded by design.
class CManualClock : public ITimerService {
public:
    TimerId Start(uint32_t delayMs, uint32_t resolutionMs, bool periodic, TimerCallback callback,
                  intptr_t user, TimerGroupId group = NO_GROUP) override;
    void Kill(TimerId id) override;
    TimerGroupId NewGroup() override { return schedule.NewGroup(); }
    // Single-threaded: nothing of the group can be running elsewhere.
    void CloseGroup(TimerGroupId group) override { schedule.RemoveGroup(group); }
    uint64_t NowMs() const override { return now; }

    // Moves time forward by ms, firing each timer at its own due time. Timers started by
    // a callback fire within the same call when they fall due before its end.
    void Advance(uint64_t ms);
    // Fires what is due now without moving time.
    void RunDue() { Advance(0); }
    bool HasPending() const { return !schedule.Empty(); }

private:
    CTimerSchedule schedule;
    uint64_t now = 0;
};
