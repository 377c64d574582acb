/*
 * Spaces frames by a whole-millisecond gap and sums their steps into a clock.
 */
#include "FramePacer.h"

void CFramePacer::SetRefreshRate(int hz) {
    if (hz <= 0) hz = DEFAULT_REFRESH_HZ;
    // Rounded up: never more frames than refreshes.
    gapMs = static_cast<uint32_t>((1000 + hz - 1) / hz);
}

double CFramePacer::Tick(uint32_t now) {
    if (MsUntilDue(now) > 0) return -1.0;
    const uint32_t elapsed = now - lastFrame;
    // Counting restarts from now, so a late frame shortens no later gap.
    lastFrame = now;
    const double step = elapsed * 0.001;
    animClock += step;
    return step;
}
