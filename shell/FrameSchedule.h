#pragma once
#include <cstdint>

// Which of a due frame's costly steps run. Drawing the game screen, drawing the dialogs
// over it (Dear ImGui on the software renderer: tens of milliseconds) and showing the
// window are each done only when what the player would see may differ from what the
// window shows:
//  - the game screen is drawn while something on it moves by itself, for a few frames
//    after anything that may change it (input, a window event, a game event, a mode
//    command), and otherwise every CHECK_MS as a check;
//  - a drawn frame is shown only when its picture differs from the one on screen, and
//    only where it differs;
//  - the dialogs are drawn after the same causes, when the screen behind them changed,
//    and every DIALOG_REFRESH_MS only for a dialog that animates by itself (a caret, a
//    list that fills from the network);
//  - under a dialog, what moves by itself on the screen (a pulsing block after a game
//    over) is drawn every MOTION_UNDER_DIALOG_MS, not at the display's pace: each such
//    frame draws the dialogs again, which costs far more than the screen.
// The few frames after a cause let Dear ImGui settle: a click is seen over two frames and a
// new window or box is measured one frame before it shows. Times are SDL's millisecond
// clock (differences stay right across its wrap). Window thread only.
class CFrameSchedule {
public:
    static constexpr uint32_t CHECK_MS = 250;
    static constexpr uint32_t DIALOG_REFRESH_MS = 100;
    static constexpr uint32_t MOTION_UNDER_DIALOG_MS = 200;
    static constexpr int SETTLE_FRAMES = 4;

    // Something may have changed the picture: the next SETTLE_FRAMES due frames are drawn.
    void Touch() { settle = SETTLE_FRAMES; }
    // The window must be shown again (uncovered, re-created) even if the picture is the same.
    void Expose() { exposed = true, Touch(); }

    // Draw the game screen into the back buffer this frame? `moving`: something on it
    // changes by itself from frame to frame.
    bool DrawScreen(uint32_t now, bool moving) const {
        return settle > 0 || moving || !drawnOnce || now - lastDraw >= CHECK_MS;
    }
    // The screen was drawn; `changed`: its picture differs from the one drawn before (which
    // is on screen, or under the dialogs). Returns what the first frame always is: changed.
    bool ScreenDrawn(uint32_t now, bool changed) {
        lastDraw = now;
        changed = changed || !drawnOnce;
        drawnOnce = true;
        return changed;
    }

    // A dialog or message box is up: draw the dialogs (and show the result) this frame?
    // `still`: the open dialog shows nothing that moves by itself.
    bool DrawDialogs(uint32_t now, bool screenChanged, bool still) const {
        return settle > 0 || screenChanged || !dialogsShown || exposed ||
               (!still && now - lastDialogs >= DIALOG_REFRESH_MS);
    }
    // A due dialog frame must be drawn even if the dialogs look as before: the screen
    // behind them changed, or the window does not show them.
    bool DialogsMustDraw(bool screenChanged) const {
        return screenChanged || !dialogsShown || exposed;
    }
    void DialogsShown(uint32_t now) { lastDialogs = now, dialogsShown = true, exposed = false; }

    // No dialog: show the back buffer this frame?
    bool ShowScreen(bool screenChanged) const { return screenChanged || dialogsShown || exposed; }
    // The window shows something else than the screen (dialogs, or nothing after an
    // exposure): the screen is shown whole, not only where it changed.
    bool WholeWindow() const { return dialogsShown || exposed; }
    void ScreenShown() { dialogsShown = false, exposed = false; }

    // At the end of every due frame.
    void EndFrame() {
        if (settle > 0) --settle;
    }
    bool Settling() const { return settle > 0; }

    // May this frame show the screen's own motion? Always without a dialog; under one,
    // once MOTION_UNDER_DIALOG_MS have passed since the screen was last drawn. `MovingBehind`
    // tells the schedule the screen moved under a dialog, for the loop's sleep.
    bool MotionDue(uint32_t now, bool dialogUp) const {
        return !dialogUp || now - lastDraw >= MOTION_UNDER_DIALOG_MS;
    }
    void MovingBehind(bool moving) { movingBehind = moving; }

    // How long the loop may sleep (unless an event comes) before a frame has anything to
    // do: 0 while settling or while something moves; otherwise until the next check, or
    // the next refresh of a dialog that animates by itself (`dialogUp`, not `still`).
    uint32_t MsUntilWanted(uint32_t now, bool moving, bool dialogUp, bool still) const {
        if (settle > 0 || moving || !drawnOnce || exposed) return 0;
        uint32_t wait = Remaining(now - lastDraw, CHECK_MS);
        if (dialogUp && !still) {
            const uint32_t refresh = Remaining(now - lastDialogs, DIALOG_REFRESH_MS);
            if (refresh < wait) wait = refresh;
        }
        if (dialogUp && movingBehind) {
            const uint32_t motion = Remaining(now - lastDraw, MOTION_UNDER_DIALOG_MS);
            if (motion < wait) wait = motion;
        }
        return wait;
    }

private:
    static uint32_t Remaining(uint32_t elapsed, uint32_t period) {
        return elapsed >= period ? 0 : period - elapsed;
    }

    int settle = SETTLE_FRAMES;
    bool drawnOnce = false;
    uint32_t lastDraw = 0;
    bool dialogsShown = false;  // the window shows the dialogs over the screen
    uint32_t lastDialogs = 0;
    bool exposed = true;
    bool movingBehind = false;  // the screen under the dialogs moved when last asked
};
