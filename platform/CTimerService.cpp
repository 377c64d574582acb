#include "CTimerService.h"

#include <algorithm>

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
                             intptr_t user, TimerGroupId group) {
    TimerId id;
    {
        std::scoped_lock lock(mutex);
        id = schedule.Add(NowMs(), delayMs, periodic, std::move(callback), user, group);
    }
    wake.notify_all();
    return id;
}

void CTimerService::Kill(TimerId id) {
    std::scoped_lock lock(mutex);
    schedule.Remove(id);
}

TimerGroupId CTimerService::NewGroup() {
    std::scoped_lock lock(mutex);
    return schedule.NewGroup();
}

void CTimerService::CloseGroup(TimerGroupId group) {
    if (group == NO_GROUP)
        return;
    std::unique_lock lock(mutex);
    closing.push_back(group);
    // A callback of the group that runs meanwhile may start more of its timers: they go too.
    for (;;) {
        schedule.RemoveGroup(group);
        if (runningGroup != group || std::this_thread::get_id() == thread.get_id())
            break;
        callbackDone.wait(lock);
    }
    closing.erase(std::find(closing.begin(), closing.end(), group));
}

uint64_t CTimerService::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - epoch).count();
}

void CTimerService::Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        auto due = schedule.PopDue(NowMs());
        if (due && std::find(closing.begin(), closing.end(), due->group) != closing.end())
            continue;
        if (due) {
            // The callback runs unlocked: it may start or kill timers, or wait for a
            // lock held by a thread that is killing one of our timers right now.
            runningGroup = due->group;
            lock.unlock();
            due->callback(due->id, due->user);
            lock.lock();
            runningGroup = NO_GROUP;
            callbackDone.notify_all();
            continue;
        }
        if (auto next = schedule.NextDue()) {
            wake.wait_until(lock, epoch + std::chrono::milliseconds(*next));
        } else {
            wake.wait(lock);
        }
    }
}
