#include "FramePacer.h"

double CFramePacer::Tick(uint32_t now) {
    const uint32_t elapsed = now - lastFrame;
    if (elapsed < MIN_FRAME_GAP_MS) return -1.0;
    lastFrame = now;
    const double step = elapsed * 0.001;
    animClock += step;
    return step;
}
