/*
 * Drives a key repeater with hand-picked times instead of real waiting. Each Due call uses up the
 * steps it reports, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "CKeyRepeat.h"

namespace {

TEST(KeyRepeat, RepeatsAfterTheDelayAtTheRateUntilReleased) {
    CKeyRepeat r;
    r.SetTiming(300, 20);  // every 50 ms after 300 ms
    EXPECT_EQ(r.NextIn(0), -1);
    r.Press(1, 1000);
    r.Press(1, 1100);  // still held: no new start
    struct Step {
        uint64_t at;
        int due;
    };
    // A late call does not shift the rhythm: the step for 1400 is collected at 1420, and the next
    // still comes at 1450.
    const Step steps[] = {{1299, 0}, {1300, 1}, {1340, 0}, {1350, 1}, {1420, 1}, {1450, 1}};
    for (const Step& s : steps) EXPECT_EQ(r.Due(1, s.at), s.due) << s.at;
    EXPECT_EQ(r.NextIn(1450), 50);
    r.Release(1);
    EXPECT_EQ(r.Due(1, 5000), 0);
    EXPECT_EQ(r.NextIn(5000), -1);
}

TEST(KeyRepeat, AStallMakesUpLittleAndHoldersRepeatApart) {
    CKeyRepeat r;
    r.SetTiming(100, 10);
    r.Press(1, 0);
    r.Press(2, 50);
    EXPECT_EQ(r.Due(1, 5000), CKeyRepeat::MAX_CATCH_UP);  // five seconds away: not 49 steps
    // The rest of the backlog is dropped, not handed out later.
    EXPECT_EQ(r.Due(1, 5050), 0);
    EXPECT_EQ(r.Due(1, 5100), 1);
    EXPECT_EQ(r.Due(2, 150), 1);
    r.ReleaseAll();
    EXPECT_FALSE(r.Held(1) || r.Held(2));
}

}  // namespace
