#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CLimiter.h"

namespace {

constexpr int RATE = 44100;
constexpr size_t DELAY = CLimiter::LOOKAHEAD_FRAMES - 1;

// A stereo tone at `level`, `frames` long, the right channel at half the left.
std::vector<float> Tone(size_t frames, double level, double hz = 440) {
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double v = level * std::sin(2 * M_PI * hz * static_cast<double>(i) / RATE);
        out[i * 2] = static_cast<float>(v);
        out[i * 2 + 1] = static_cast<float>(v / 2);
    }
    return out;
}

// Run in uneven pieces, as the mixer hands them over.
void Process(CLimiter& limiter, std::vector<float>& stream) {
    size_t at = 0, piece = 1;
    while (at < stream.size() / 2) {
        const size_t n = std::min(piece, stream.size() / 2 - at);
        limiter.Process(stream.data() + at * 2, n);
        at += n;
        piece = piece * 3 % 1031 + 1;
    }
}

TEST(Limiter, PassesAQuietStreamUnchangedOnlyLater) {
    CLimiter limiter(RATE);
    const std::vector<float> in = Tone(RATE / 10, 0.5);
    std::vector<float> out = in;
    Process(limiter, out);
    for (size_t i = 0; i < DELAY * 2; ++i) ASSERT_EQ(out[i], 0.0f);
    for (size_t i = DELAY * 2; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - DELAY * 2]) << i;
    EXPECT_EQ(limiter.TakeDeepestGain(), 1.0f);
}

TEST(Limiter, HoldsLoudBurstsUnderTheCeilingWithoutSteps) {
    struct Case {
        const char* what;
        std::vector<float> in;
    };
    std::vector<float> spike(RATE / 5 * 2, 0.0f);
    spike[RATE / 10 * 2] = 4.0f;  // one sample far over full scale, out of silence
    std::vector<float> burst = Tone(RATE / 2, 0.3);
    for (size_t i = RATE / 10 * 2; i < RATE / 5 * 2; ++i) burst[i] *= 10;  // 0.3 -> 3.0
    const Case cases[] = {{"spike", spike}, {"burst", burst}, {"loud all along", Tone(RATE, 2.5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLimiter limiter(RATE);
        std::vector<float> out = c.in;
        Process(limiter, out);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, CLimiter::DEFAULT_CEILING);
        EXPECT_GT(peak, CLimiter::DEFAULT_CEILING * 0.95f);  // brought down, not crushed
        EXPECT_LT(limiter.TakeDeepestGain(), 0.5f);
        // The gain moves in ramps: between two frames by at most one window's share.
        double lastGain = -1;
        for (size_t f = DELAY; f < out.size() / 2; ++f) {
            const float in = c.in[(f - DELAY) * 2];
            if (std::fabs(in) < 0.05f) {
                lastGain = -1;
                continue;
            }
            const double gain = out[f * 2] / in;
            if (lastGain >= 0) {
                ASSERT_LE(std::fabs(gain - lastGain), 1.0 / CLimiter::LOOKAHEAD_FRAMES + 1e-4)
                    << "frame " << f;
            }
            lastGain = gain;
        }
    }
}

TEST(Limiter, GivesTheLevelBackAfterTheBurst) {
    CLimiter limiter(RATE);
    std::vector<float> in = Tone(RATE * 2, 0.5);
    for (size_t i = 0; i < RATE / 10 * 2; ++i) in[i] *= 6;  // 3.0 for the first tenth
    std::vector<float> out = in;
    Process(limiter, out);
    // a second later the tone is back at its own level
    for (size_t i = RATE * 3 / 2 * 2; i < out.size(); ++i)
        ASSERT_NEAR(out[i], in[i - DELAY * 2], 0.005) << i;
}

}  // namespace
