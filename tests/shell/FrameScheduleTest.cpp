// SPDX-License-Identifier: GPL-3.0-or-later
// When a due frame draws the game screen, draws the dialogs and shows the window.
#include <gtest/gtest.h>

#include <vector>

#include "FrameSchedule.h"

namespace {

// Runs frames until the settling after start-up (or a Touch) is over.
void Settle(CFrameSchedule& s, uint32_t now) {
    while (s.Settling()) {
        s.ScreenDrawn(now, false);
        s.EndFrame();
    }
}

TEST(FrameSchedule, AStillScreenIsDrawnOnlyAfterACauseOrAsACheck) {
    CFrameSchedule s;
    EXPECT_TRUE(s.DrawScreen(0, false));
    EXPECT_TRUE(s.ScreenDrawn(0, false));  // the first picture is always new
    Settle(s, 0);
    EXPECT_FALSE(s.DrawScreen(10, false));
    EXPECT_TRUE(s.DrawScreen(10, true));   // something moves by itself
    EXPECT_TRUE(s.DrawScreen(CFrameSchedule::CHECK_MS, false));
    s.Touch();
    for (int i = 0; i < CFrameSchedule::SETTLE_FRAMES; ++i) {
        EXPECT_TRUE(s.DrawScreen(20, false)) << i;
        s.ScreenDrawn(20, false);
        s.EndFrame();
    }
    EXPECT_FALSE(s.DrawScreen(21, false));
    // The check keeps its period across the clock's wrap.
    s.ScreenDrawn(0xFFFFFFF0u, false);
    EXPECT_FALSE(s.DrawScreen(0x10u, false));
    EXPECT_TRUE(s.DrawScreen(CFrameSchedule::CHECK_MS - 0x10u, false));
}

TEST(FrameSchedule, AStillDialogIsDrawnAgainOnlyWhenSomethingChanged) {
    CFrameSchedule s;
    Settle(s, 0);
    EXPECT_TRUE(s.DrawDialogs(0, false, true));  // never shown yet
    s.DialogsShown(0);
    EXPECT_FALSE(s.DrawDialogs(5000, false, true));
    EXPECT_TRUE(s.DrawDialogs(5000, true, true));  // the screen behind changed
    // A dialog with a caret is drawn again at its refresh.
    EXPECT_FALSE(s.DrawDialogs(CFrameSchedule::DIALOG_REFRESH_MS - 1, false, false));
    EXPECT_TRUE(s.DrawDialogs(CFrameSchedule::DIALOG_REFRESH_MS, false, false));
    s.Expose();
    EXPECT_TRUE(s.DrawDialogs(1, false, true));
    s.DialogsShown(1);
    Settle(s, 1);
    EXPECT_FALSE(s.DrawDialogs(2, false, true));
    // Closing the dialog shows the screen again, changed or not.
    EXPECT_TRUE(s.ShowScreen(false));
    s.ScreenShown();
    EXPECT_FALSE(s.ShowScreen(false));
    EXPECT_TRUE(s.ShowScreen(true));
    s.Expose();
    EXPECT_TRUE(s.ShowScreen(false));
}

TEST(FrameSchedule, TheLoopSleepsUntilAFrameHasSomethingToDo) {
    CFrameSchedule s;
    EXPECT_EQ(s.MsUntilWanted(0, false, false, true), 0u);  // the first frame
    s.ScreenShown();
    s.ScreenDrawn(1000, true);
    Settle(s, 1000);
    EXPECT_EQ(s.MsUntilWanted(1000, true, false, true), 0u);  // something moves
    EXPECT_EQ(s.MsUntilWanted(1100, false, false, true), CFrameSchedule::CHECK_MS - 100);
    EXPECT_EQ(s.MsUntilWanted(1000 + CFrameSchedule::CHECK_MS + 5, false, false, true), 0u);
    // A dialog with a caret is refreshed sooner than the check; a still one is not.
    s.DialogsShown(1050);
    EXPECT_EQ(s.MsUntilWanted(1100, false, true, false), CFrameSchedule::DIALOG_REFRESH_MS - 50);
    EXPECT_EQ(s.MsUntilWanted(1100, false, true, true), CFrameSchedule::CHECK_MS - 100);
    s.Touch();
    EXPECT_EQ(s.MsUntilWanted(1100, false, true, true), 0u);
}

// A screen that moves by itself is drawn at the display's pace, but under a dialog only at
// a few times a second, and the loop sleeps until then.
TEST(FrameSchedule, UnderADialogTheScreensOwnMotionIsShownAFewTimesASecond) {
    CFrameSchedule s;
    s.ScreenShown();
    s.ScreenDrawn(1000, true);
    Settle(s, 1000);
    EXPECT_TRUE(s.MotionDue(1001, false));
    EXPECT_FALSE(s.MotionDue(1001, true));
    EXPECT_FALSE(s.MotionDue(1000 + CFrameSchedule::MOTION_UNDER_DIALOG_MS - 1, true));
    EXPECT_TRUE(s.MotionDue(1000 + CFrameSchedule::MOTION_UNDER_DIALOG_MS, true));
    s.MovingBehind(true);
    EXPECT_EQ(s.MsUntilWanted(1040, false, true, true), CFrameSchedule::MOTION_UNDER_DIALOG_MS - 40);
    s.MovingBehind(false);
    EXPECT_EQ(s.MsUntilWanted(1040, false, true, true), CFrameSchedule::CHECK_MS - 40);
}

}  // namespace
