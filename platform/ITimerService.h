#pragma once
#include <cstdint>
#include <functional>

// Timer ids are never 0; 0 stands for "no timer" (a failed start is stored as 0 too).
using TimerId = uint32_t;
constexpr TimerId NO_TIMER = 0;
// Timers started in a group end together when the group is closed (CTimerGroup).
using TimerGroupId = uint32_t;
constexpr TimerGroupId NO_GROUP = 0;

// A callback learns which timer fired (so an owner can tell a stale firing from the live
// one) and the user value given at start (a block id, an effect selector...).
using TimerCallback = std::function<void(TimerId id, intptr_t user)>;

// The game's timers. Callbacks of one service run one at a time, on one thread: the
// service's own thread for CTimerService, the caller of Advance() for CManualClock.
//
// Kill() never waits for a callback that is running; it only promises that the timer is
// not started again afterwards. A callback that was already on its way when the owner
// killed it can still arrive once: owners that kill their timers compare the id they are
// given with the id they keep, under their own lock. An owner that goes away closes its
// group instead: once CloseGroup returns, no callback of the group runs any more.
class ITimerService {
public:
    virtual ~ITimerService() = default;
    // Fires after delayMs, then every delayMs when periodic. resolutionMs is the accuracy
    // the caller needs; both services are more precise than any resolution the game asks for.
    virtual TimerId Start(uint32_t delayMs, uint32_t resolutionMs, bool periodic,
                          TimerCallback callback, intptr_t user, TimerGroupId group = NO_GROUP) = 0;
    virtual void Kill(TimerId id) = 0;
    // A new group id, never NO_GROUP.
    virtual TimerGroupId NewGroup() = 0;
    // Kills every timer of the group and waits for one of its callbacks that is running on
    // another thread. Not to be called holding a lock such a callback may wait for. From
    // inside one of the group's own callbacks it cannot wait: that callback still ends.
    virtual void CloseGroup(TimerGroupId group) = 0;
    // Milliseconds since the service was created.
    virtual uint64_t NowMs() const = 0;
};
