#pragma once
#include <cstddef>
#include <vector>

// Keeps a stereo float stream (interleaved, -1..1 is full scale) at or below a ceiling
// without clipping: the gain of both channels comes down smoothly just before a peak that
// would pass the ceiling and recovers slowly afterwards. The stream comes out
// LOOKAHEAD_FRAMES later than it went in. One stream, one thread: the mixer's.
class CLimiter {
public:
    // -1 dBFS with a little room for the conversion to the device's samples.
    static constexpr float DEFAULT_CEILING = 0.88f;
    // About 1.5 ms at 44.1 kHz: long enough for a soft turn-down, short enough to be unheard.
    static constexpr size_t LOOKAHEAD_FRAMES = 64;

    explicit CLimiter(int rate, float ceiling = DEFAULT_CEILING, double releaseSeconds = 0.15);

    void Process(float* interleaved, size_t frames);
    // The lowest gain applied since the last call (1 = untouched).
    float TakeDeepestGain();
    // Everything that went in has come out and the last window's worth of input was silent:
    // nothing more will come out until something goes in.
    bool Silent() const { return silentFrames >= LOOKAHEAD_FRAMES; }

private:
    // A block that stays under the ceiling while the gain is at rest only passes through
    // the delay; anything else is worked frame by frame.
    void Delay(float* io, size_t frames);
    void Limit(float* io, size_t frames);

    const float ceiling;
    const double releaseStep;  // per frame, towards the wanted gain
    // Ring buffers of LOOKAHEAD_FRAMES entries: the delayed frames, the gain each input
    // frame needs, and the released gain averaged for the output.
    std::vector<float> delayed;
    std::vector<float> needed;
    std::vector<double> released;
    size_t at = 0;
    double release = 1.0;
    double releasedSum;
    float deepest = 1.0f;
    // Frames in a row that needed no gain and found the gain at rest (1): once a window has
    // passed so, every need and released gain in the window is 1.
    size_t restingFrames = LOOKAHEAD_FRAMES;
    size_t silentFrames = LOOKAHEAD_FRAMES;
};
