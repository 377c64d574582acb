/*
 * Compares two window rules with tables of expected answers: which frame scaling four flags lead
 * to, and what size a framed window starts at.
 */
#include <gtest/gtest.h>

#include "WindowPlacement.h"

namespace {

TEST(WindowPlacement, OnlyTheUnstretchedDesktopWindowKeepsTheFrameAtItsOwnSize) {
    EXPECT_EQ(ScalingFor(false, false, false, false), FrameScaling::Centre);
    EXPECT_EQ(ScalingFor(false, false, false, true), FrameScaling::Centre);
    EXPECT_EQ(ScalingFor(false, false, true, false), FrameScaling::Fit);
    EXPECT_EQ(ScalingFor(true, false, false, false), FrameScaling::Fit);
    // The fourth flag turns Fit into WholeNumber once the first or second is set; alone, as above,
    // it leaves Centre.
    EXPECT_EQ(ScalingFor(true, false, false, true), FrameScaling::WholeNumber);
    EXPECT_EQ(ScalingFor(false, true, false, true), FrameScaling::WholeNumber);
    EXPECT_EQ(ScalingFor(false, true, false, false), FrameScaling::Fit);
}

TEST(WindowPlacement, FramedWindowStartsRememberedWithinTheDesktop) {
    // Sizes are held between 200x150, a quarter of this frame, and the desktop. One negative side
    // discards the whole pair: -5x700 gives 800x600, not 800x700.
    const WindowSize frame{800, 600}, desktop{1920, 1080};
    struct Case {
        WindowSize remembered, want;
    } cases[] = {
        {{0, 0}, {800, 600}},   {{1200, 900}, {1200, 900}}, {{5000, 4000}, {1920, 1080}},
        {{10, 10}, {200, 150}}, {{-5, 700}, {800, 600}},
    };
    for (const Case& c : cases) {
        const WindowSize s = FramedWindowSize(c.remembered, frame, desktop);
        EXPECT_EQ(s.width, c.want.width) << c.remembered.width << "x" << c.remembered.height;
        EXPECT_EQ(s.height, c.want.height) << c.remembered.width << "x" << c.remembered.height;
    }
}

}  // namespace
