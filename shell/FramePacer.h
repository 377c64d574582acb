#pragma once
#include <cstdint>

// Frames are no closer together than the display refreshes (60 Hz when the display does not
// say): a frame drawn between two refreshes is never seen. Times are the millisecond clock
// as an unsigned 32-bit value, so the difference stays right when the clock wraps.
class CFramePacer {
public:
    static constexpr int DEFAULT_REFRESH_HZ = 60;

    explicit CFramePacer(uint32_t now = 0) : lastFrame(now) {}
    // The display's refresh rate; 0 or less: unknown, 60 Hz.
    void SetRefreshRate(int hz);
    uint32_t FrameGapMs() const { return gapMs; }
    // Restart the count, e.g. after the window was moved, so no frame makes up for it.
    void Reset(uint32_t now) { lastFrame = now; }
    // Milliseconds until the next frame is due; 0: due now.
    uint32_t MsUntilDue(uint32_t now) const {
        const uint32_t elapsed = now - lastFrame;
        return elapsed >= gapMs ? 0 : gapMs - elapsed;
    }
    // A frame is due: returns its step in seconds (and counts it into AnimClock()).
    // Not due: returns a negative value.
    double Tick(uint32_t now);
    double AnimClock() const { return animClock; }

private:
    uint32_t lastFrame;
    uint32_t gapMs = (1000 + DEFAULT_REFRESH_HZ - 1) / DEFAULT_REFRESH_HZ;
    double animClock = 0.0;
};
