#include "CLimiter.h"

#include <algorithm>
#include <cmath>

// Per input frame: the gain it needs on its own (ceiling / peak, at most 1), then the least
// of those over the lookahead window, released slowly upwards, then averaged over the same
// window. Every frame averaged for an output frame has seen that output frame's need in its
// window and lies at or below it, so the average does too: the output stays under the
// ceiling, and the gain moves in ramps of a window's length rather than in steps.
CLimiter::CLimiter(int rate, float ceiling_, double releaseSeconds)
    : ceiling(ceiling_),
      releaseStep(1.0 - std::exp(-1.0 / (std::max(releaseSeconds, 0.001) * std::max(rate, 1)))),
      delayed(LOOKAHEAD_FRAMES * 2, 0.0f),
      needed(LOOKAHEAD_FRAMES, 1.0f),
      released(LOOKAHEAD_FRAMES, 1.0),
      releasedSum(static_cast<double>(LOOKAHEAD_FRAMES)) {}

void CLimiter::Process(float* io, size_t frames) {
    float peak = 0.0f;
    for (size_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::fabs(io[i]));
    silentFrames = peak == 0.0f ? silentFrames + frames : 0;
    if (peak <= ceiling && restingFrames >= LOOKAHEAD_FRAMES) {
        Delay(io, frames);
        restingFrames += frames;
    } else {
        Limit(io, frames);
    }
}

void CLimiter::Delay(float* io, size_t frames) {
    const size_t n = LOOKAHEAD_FRAMES;
    for (size_t f = 0; f < frames; ++f) {
        const size_t oldest = (at + 1) % n;
        const float outLeft = delayed[oldest * 2], outRight = delayed[oldest * 2 + 1];
        delayed[at * 2] = io[f * 2];
        delayed[at * 2 + 1] = io[f * 2 + 1];
        io[f * 2] = outLeft;
        io[f * 2 + 1] = outRight;
        at = oldest;
    }
}

void CLimiter::Limit(float* io, size_t frames) {
    const size_t n = LOOKAHEAD_FRAMES;
    for (size_t f = 0; f < frames; ++f) {
        float& left = io[f * 2];
        float& right = io[f * 2 + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        needed[at] = peak > ceiling ? ceiling / peak : 1.0f;
        const double hold = *std::min_element(needed.begin(), needed.end());
        release = hold < release ? hold : release + (hold - release) * releaseStep;
        // The last step up would take forever in double arithmetic: close enough is at rest.
        if (release > 1.0 - 1e-6)
            release = 1.0;
        releasedSum += release - released[at];
        released[at] = release;
        restingFrames = needed[at] == 1.0f && release == 1.0 ? restingFrames + 1 : 0;
        if (restingFrames >= n)
            releasedSum = static_cast<double>(n);  // every entry is 1: drop the rounding
        // The oldest frame of the window leaves now; the new one takes its place.
        const size_t oldest = (at + 1) % n;
        const float outLeft = delayed[oldest * 2], outRight = delayed[oldest * 2 + 1];
        delayed[at * 2] = left;
        delayed[at * 2 + 1] = right;
        const float gain = static_cast<float>(std::min(1.0, releasedSum / static_cast<double>(n)));
        deepest = std::min(deepest, gain);
        // Rounding in the running sum must never let a sample through above the ceiling.
        left = std::clamp(outLeft * gain, -ceiling, ceiling);
        right = std::clamp(outRight * gain, -ceiling, ceiling);
        at = oldest;
    }
}

float CLimiter::TakeDeepestGain() {
    const float d = deepest;
    deepest = 1.0f;
    return d;
}
