#include "CTimerService.h"

CTimerService::CTimerService() : thread([this] { Run(); }) {}

CTimerService::~CTimerService() {
    {
        std::scoped_lock lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

TimerId CTimerService::Start(uint32_t delayMs, uint32_t, bool periodic, TimerCallback callback,
                             intptr_t user) {
    TimerId id;
    {
        std::scoped_lock lock(mutex);
        id = schedule.Add(NowMs(), delayMs, periodic, std::move(callback), user);
    }
    wake.notify_all();
    return id;
}

void CTimerService::Kill(TimerId id) {
    std::scoped_lock lock(mutex);
    schedule.Remove(id);
}

uint64_t CTimerService::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - epoch).count();
}

void CTimerService::Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        auto due = schedule.PopDue(NowMs());
        if (due) {
            // The callback runs unlocked: it may start or kill timers, or wait for a
            // lock held by a thread that is killing one of our timers right now.
            lock.unlock();
            due->callback(due->id, due->user);
            lock.lock();
            continue;
        }
        if (auto next = schedule.NextDue()) {
            wake.wait_until(lock, epoch + std::chrono::milliseconds(*next));
        } else {
            wake.wait(lock);
        }
    }
}
