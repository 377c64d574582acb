#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CTimerSchedule.h"
#include "ITimerService.h"

// The game's real timers: one thread that sleeps until the earliest due timer and runs
// the callbacks one after another. Start and Kill may be called from any thread,
// including from inside a callback.
class CTimerService : public ITimerService {
public:
    CTimerService();
    ~CTimerService() override;  // stops the thread; pending timers never fire
    CTimerService(const CTimerService&) = delete;
    CTimerService& operator=(const CTimerService&) = delete;

    TimerId Start(uint32_t delayMs, uint32_t resolutionMs, bool periodic, TimerCallback callback,
                  intptr_t user, TimerGroupId group = NO_GROUP) override;
    void Kill(TimerId id) override;
    TimerGroupId NewGroup() override;
    void CloseGroup(TimerGroupId group) override;
    uint64_t NowMs() const override;

private:
    void Run();

    const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable callbackDone;  // a callback of runningGroup has returned
    CTimerSchedule schedule;
    TimerGroupId runningGroup = NO_GROUP;  // the group of the callback running now
    std::vector<TimerGroupId> closing;     // groups being closed: their timers no longer fire
    bool stopping = false;
    std::thread thread;  // last: starts after everything above exists
};
