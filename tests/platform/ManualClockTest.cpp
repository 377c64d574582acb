/*
 * Tests a clock that Advance moves by hand, so timers can be checked to the millisecond without
 * sleeping. Callbacks run inside Advance, ordered by due time, and NowMs then reads the due time
 * of the timer being fired. They may start or kill timers themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CManualClock.h"
#include "CTimerGroup.h"

TEST(ManualClock, FiresByDueTimeThenStartOrder) {
    CManualClock clock;
    std::vector<int> fired;
    auto record = [&](TimerId, intptr_t user) { fired.push_back(static_cast<int>(user)); };
    clock.Start(30, 50, false, record, 1);
    clock.Start(10, 50, false, record, 2);
    clock.Start(30, 50, false, record, 3);
    // Timers 2 and 4 fall due at 10, 1 and 3 at 30, and equal due times go by start order.
    // Advance(29) stops 1 ms short of the second pair.
    clock.Start(10, 50, false, record, 4);
    clock.Advance(29);
    EXPECT_EQ(fired, (std::vector<int>{2, 4}));
    clock.Advance(1);
    EXPECT_EQ(fired, (std::vector<int>{2, 4, 1, 3}));
}

TEST(ManualClock, PeriodicRearmsAndSeesItsOwnTime) {
    CManualClock clock;
    std::vector<uint64_t> times;
    clock.Start(100, 50, true, [&](TimerId, intptr_t) { times.push_back(clock.NowMs()); }, 0);
    clock.Advance(350);
    EXPECT_EQ(times, (std::vector<uint64_t>{100, 200, 300}));
    EXPECT_EQ(clock.NowMs(), 350u);
}

TEST(ManualClock, KillFromInsideCallbackStopsPeriodic) {
    CManualClock clock;
    int count = 0;
    TimerId id = 0;
    // The callback reads id by reference, which works because it first runs in Advance, after
    // Start's result has been stored.
    id = clock.Start(10, 50, true, [&](TimerId self, intptr_t) {
        EXPECT_EQ(self, id);
        if (++count == 3) clock.Kill(self);
    }, 0);
    clock.Advance(1000);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(clock.HasPending());
}

TEST(ManualClock, TimerStartedByCallbackFiresInSameAdvance) {
    CManualClock clock;
    std::vector<uint64_t> times;
    clock.Start(10, 50, false, [&](TimerId, intptr_t) {
        times.push_back(clock.NowMs());
        // Started at 10 with a delay of 5, this one is due at 15, still inside the 20 ms being
        // advanced.
        clock.Start(5, 50, false, [&](TimerId, intptr_t) { times.push_back(clock.NowMs()); }, 0);
    }, 0);
    clock.Advance(20);
    EXPECT_EQ(times, (std::vector<uint64_t>{10, 15}));
}

TEST(ManualClock, KilledTimerNeverFires) {
    CManualClock clock;
    bool fired = false;
    TimerId id = clock.Start(10, 50, false, [&](TimerId, intptr_t) { fired = true; }, 0);
    clock.Kill(id);
    clock.Kill(id);  // twice is harmless
    clock.Advance(100);
    EXPECT_FALSE(fired);
}

TEST(ManualClock, AClosedGroupsTimersNeverFireAndTheOthersDo) {
    CManualClock clock;
    std::vector<int> fired;
    {
        CTimerGroup group(clock);
        group.Start(10, 1, false, [&](TimerId, intptr_t) { fired.push_back(1); });
        group.Start(5, 1, true, [&](TimerId, intptr_t) { fired.push_back(2); });
        clock.Start(
            10, 1, false, [&](TimerId, intptr_t) { fired.push_back(3); }, 0);
        // Only the periodic timer is due at 5. The end of the scope then destroys the group and
        // ends both its timers, while the one started directly on the clock still fires at 10.
        clock.Advance(5);
    }
    clock.Advance(100);
    EXPECT_EQ(fired, (std::vector<int>{2, 3}));
    EXPECT_FALSE(clock.HasPending());
}
