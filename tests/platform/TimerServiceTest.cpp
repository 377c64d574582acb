#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "CTimerGroup.h"
#include "CTimerService.h"

using namespace std::chrono_literals;

namespace {
// Waits for a one-shot started now, `dueMs` ahead: the timer thread fires in due order, so
// once it has fired, every timer due before it has had its turn, however slow the machine.
bool MarkerFired(ITimerService& timers, uint32_t dueMs) {
    auto fired = std::make_shared<std::promise<void>>();
    timers.Start(dueMs, 1, false, [fired](TimerId, intptr_t) { fired->set_value(); }, 0);
    return fired->get_future().wait_for(30s) == std::future_status::ready;
}
}  // namespace

TEST(TimerService, OneShotsFireInDueOrder) {
    CTimerService timers;
    std::mutex m;
    std::vector<int> fired;
    std::promise<void> done;
    auto record = [&](TimerId, intptr_t user) {
        std::scoped_lock lock(m);
        fired.push_back(static_cast<int>(user));
        if (fired.size() == 3) done.set_value();
    };
    timers.Start(60, 1, false, record, 3);
    timers.Start(20, 1, false, record, 1);
    timers.Start(40, 1, false, record, 2);
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
}

TEST(TimerService, PeriodicKilledFromInsideItsCallback) {
    CTimerService timers;
    std::atomic<int> count{0};
    std::promise<void> third;
    timers.Start(5, 1, true, [&](TimerId self, intptr_t) {
        if (++count == 3) {
            timers.Kill(self);
            third.set_value();
        }
    }, 0);
    ASSERT_EQ(third.get_future().wait_for(30s), std::future_status::ready);
    ASSERT_TRUE(MarkerFired(timers, 50));  // ten more periods
    EXPECT_EQ(count.load(), 3);
}

// The engine kills its timers while holding its own lock, and a callback may be waiting
// for that very lock: Kill must not wait for the callback.
TEST(TimerService, KillDoesNotWaitForACallbackBlockedOnTheKillersLock) {
    CTimerService timers;
    std::mutex engineLock;
    std::promise<void> entered;
    std::atomic<int> runs{0};
    std::unique_lock holder(engineLock);
    TimerId id = timers.Start(1, 1, true, [&](TimerId, intptr_t) {
        if (runs++ == 0) entered.set_value();
        std::scoped_lock wait(engineLock);
    }, 0);
    ASSERT_EQ(entered.get_future().wait_for(5s), std::future_status::ready);
    timers.Kill(id);  // the callback is blocked on engineLock; this must return
    holder.unlock();
    ASSERT_TRUE(MarkerFired(timers, 50));
    EXPECT_EQ(runs.load(), 1);  // killed: never fired again
}

TEST(TimerService, DestructionWithPendingTimersIsQuiet) {
    std::atomic<bool> fired{false};
    {
        CTimerService timers;
        timers.Start(10000, 50, false, [&](TimerId, intptr_t) { fired = true; }, 0);
    }
    EXPECT_FALSE(fired.load());
}

// An owner that goes away closes its group: a callback running at that moment finishes
// first, and nothing of the group fires afterwards, not even what that callback started.
TEST(TimerService, ClosingAGroupWaitsForItsRunningCallbackAndEndsTheRest) {
    CTimerService timers;
    std::atomic<int> afterClose{0}, others{0};
    std::atomic<bool> closed{false};
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    auto group = std::make_unique<CTimerGroup>(timers);
    group->Start(5, 1, false, [&](TimerId, intptr_t) {
        entered.set_value();
        released.wait();
        group->Start(0, 1, false, [&](TimerId, intptr_t) { ++afterClose; });
    });
    group->Start(10, 1, true, [&](TimerId, intptr_t) {
        if (closed)
            ++afterClose;
    });
    timers.Start(
        40, 1, true, [&](TimerId, intptr_t) { ++others; }, 0);
    ASSERT_EQ(entered.get_future().wait_for(5s), std::future_status::ready);

    std::thread closer([&] {
        group->Close();
        closed = true;
    });
    std::this_thread::sleep_for(50ms);  // Close may not return meanwhile, at any speed
    EXPECT_FALSE(closed) << "Close returned while the group's callback still ran";
    release.set_value();
    closer.join();
    EXPECT_TRUE(closed);
    // The group's timers were all due before these two markers' turn.
    ASSERT_TRUE(MarkerFired(timers, 30));
    ASSERT_TRUE(MarkerFired(timers, 30));
    EXPECT_EQ(afterClose, 0);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (others == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_GT(others, 0) << "another group's timers go on";
    group.reset();  // closing twice is harmless
}
