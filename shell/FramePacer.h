#pragma once
#include <cstdint>

// Frames are at least 8 ms apart; when a frame is not due the loop sleeps 7 ms rather
// than spin. Times are the millisecond clock as an unsigned 32-bit value, so the
// difference stays right when the clock wraps.
class CFramePacer {
public:
    static constexpr uint32_t MIN_FRAME_GAP_MS = 8;
    static constexpr uint32_t IDLE_SLEEP_MS = 7;

    explicit CFramePacer(uint32_t now = 0) : lastFrame(now) {}
    // Restart the count, e.g. after the window was moved, so no frame makes up for it.
    void Reset(uint32_t now) { lastFrame = now; }
    // A frame is due: returns its step in seconds (and counts it into AnimClock()).
    // Not due: returns a negative value; the caller sleeps IDLE_SLEEP_MS.
    double Tick(uint32_t now);
    double AnimClock() const { return animClock; }

private:
    uint32_t lastFrame;
    double animClock = 0.0;
};
