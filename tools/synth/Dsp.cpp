/*
 * Makes and reshapes mono float buffers. Tone, Fm and Noise create a Wave by evaluating Curve
 * functions at the time of each sample, and the envelope functions are meant to be called inside
 * those curves. The other functions change a Wave in place, and MixInto, Echo and Reverb may
 * lengthen it. Nothing clips to -1..1 on the way, so a sum can exceed that range until Normalize
 * or Scale brings it down. The sample rate is passed to each call that needs it and has to be the
 * same throughout one sound.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace dsp {

float CNoise::Next() {
    return static_cast<float>(Uniform() * 2.0 - 1.0);
}

// Only the top 24 bits are used, so the result is a multiple of 1/16777216, at least 0 and below
// 1. The state must not be 0, which xorshift would repeat for good; the constructor swaps a zero
// seed for 1.
double CNoise::Uniform() {
    // xorshift32: good enough for noise and tiny
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state >> 8) / 16777216.0;
}

// Rounds to the nearest sample, and negative times count as 0: 0.5 s at 44100 gives 22050.
size_t Frames(double seconds, int rate) {
    return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * rate));
}

namespace {

// PolyBLEP residual: rounds off a hard step that falls inside one sample.
double Blep(double t, double dt) {
    if (dt <= 0)
        return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

double Wrap(double phase) {
    return phase - std::floor(phase);
}

}  // namespace

double Oscillator(Shape shape, double phase, double step) {
    phase = Wrap(phase);
    // Falling frequencies give a negative step, and the cap at half a cycle keeps the two smoothed
    // zones from overlapping.
    step = std::min(std::fabs(step), 0.5);
    switch (shape) {
        case Shape::SINE:
            return std::sin(2 * PI * phase);
        case Shape::TRIANGLE:
            return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case Shape::SAW:
            return 2 * phase - 1 - Blep(phase, step);
        case Shape::SQUARE:
            // Blep knows only an edge at phase 0, so the falling edge at 0.5 is shifted there by
            // adding 0.5. The 0.25 edge of the pulse gets 0.75 for the same reason.
            return (phase < 0.5 ? 1.0 : -1.0) + Blep(phase, step) - Blep(Wrap(phase + 0.5), step);
        case Shape::PULSE25:
            // high a quarter of the time: +0.5 brings its mean to zero
            return (phase < 0.25 ? 1.0 : -1.0) + Blep(phase, step) -
                   Blep(Wrap(phase + 0.75), step) + 0.5;
    }
    return 0;
}

Wave Tone(double seconds, int rate, Shape shape, const Curve& frequency, const Curve& amplitude) {
    Wave out(Frames(seconds, rate));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double step = frequency(t) / rate;
        out[i] = static_cast<float>(Oscillator(shape, phase, step) * amplitude(t));
        // Phase is accumulated, not computed as frequency times t, so a moving frequency bends the
        // pitch without jumps in the waveform.
        phase = Wrap(phase + step);
    }
    return out;
}

// Both phases are kept in cycles, while `index` is a swing in radians added to the carrier. An
// index of 0 leaves a plain sine.
Wave Fm(double seconds, int rate, const Curve& frequency, double ratio, const Curve& index,
        const Curve& amplitude) {
    Wave out(Frames(seconds, rate));
    double carrier = 0, modulator = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = frequency(t);
        const double mod = std::sin(2 * PI * modulator) * index(t);
        out[i] = static_cast<float>(std::sin(2 * PI * carrier + mod) * amplitude(t));
        carrier = Wrap(carrier + f / rate);
        modulator = Wrap(modulator + f * ratio / rate);
    }
    return out;
}

Wave Noise(double seconds, int rate, uint32_t seed, const Curve& amplitude) {
    Wave out(Frames(seconds, rate));
    CNoise noise(seed);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(noise.Next() * amplitude(static_cast<double>(i) / rate));
    return out;
}

// Rises in a straight line to 1 at `attack`, then falls to about 0.37 for each further `tau`. An
// attack of 0 skips the ramp and its division.
double Decay(double t, double attack, double tau) {
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / tau);
}

// `length` is the whole duration, release included. The release is a factor counted back from the
// end, so it also works when it overlaps attack or decay. With sustain 0.6, release 0.03 and
// length 0.08, t = 0.065 gives 0.6 * 0.5 = 0.3.
double Adsr(double t, double attack, double decay, double sustain, double release, double length) {
    if (t < 0 || t > length)
        return 0;
    double level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = 1 - (1 - sustain) * (t - attack) / decay;
    else
        level = sustain;
    const double untilEnd = length - t;
    if (untilEnd < release)
        level *= untilEnd / release;
    return level;
}

// Equal times give equal pitch ratios: 880 to 440 over 1.3 s passes 622 at the halfway point. Both
// ends must be non-zero and of the same sign; after `seconds` the target is held.
double Glide(double t, double from, double to, double seconds) {
    if (t >= seconds)
        return to;
    return from * std::pow(to / from, t / seconds);
}

void Filter(Wave& wave, int rate, Pass pass, const Curve& cutoff, double resonance) {
    // Zero-delay-feedback state-variable filter: stable under fast cutoff sweeps.
    double ic1 = 0, ic2 = 0;
    // `k` is the damping; holding resonance at 0.5 or more limits it to 2.
    const double k = 1.0 / std::max(resonance, 0.5);
    for (size_t i = 0; i < wave.size(); ++i) {
        // The curve is called once per sample in order, which matters for curves that carry state.
        // The clamp keeps tan() away from its pole at half the sample rate.
        const double fc = std::clamp(cutoff(static_cast<double>(i) / rate), 10.0, rate * 0.45);
        const double g = std::tan(PI * fc / rate);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1, a3 = g * a2;
        const double v0 = wave[i];
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // The two integrator states are updated only after v1 and v2 were computed from their old
        // values.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        const double y = pass == Pass::LOW ? v2 : pass == Pass::BAND ? v1 : v0 - k * v1 - v2;
        wave[i] = static_cast<float>(y);
    }
}

// Grows the target with silence when the source ends beyond it, so a sound can be built up from an
// empty Wave. Samples are added, not replaced.
void MixInto(Wave& target, const Wave& source, double atSeconds, int rate, double gain) {
    const size_t offset = Frames(atSeconds, rate);
    if (target.size() < offset + source.size())
        target.resize(offset + source.size(), 0.0f);
    for (size_t i = 0; i < source.size(); ++i)
        target[offset + i] += static_cast<float>(source[i] * gain);
}

void Scale(Wave& wave, double gain) {
    for (float& v : wave) v = static_cast<float>(v * gain);
}

// Dividing by tanh(drive) maps an input of 1 back to 1 while quiet parts are lifted. Drive must
// not be 0, which would divide zero by zero.
void Saturate(Wave& wave, double drive) {
    const double norm = std::tanh(drive);
    for (float& v : wave) v = static_cast<float>(std::tanh(v * drive) / norm);
}

void Reverse(Wave& wave) {
    std::reverse(wave.begin(), wave.end());
}

// The feedback must lie between 0 and 1. The added tail lasts until the repeats have dropped to a
// thousandth: feedback 0.35 needs about 6.6 delays.
void Echo(Wave& wave, int rate, double delaySeconds, double feedback, double mix) {
    const size_t delay = std::max<size_t>(1, Frames(delaySeconds, rate));
    const size_t tail = static_cast<size_t>(delay * std::log(0.001) / std::log(feedback));
    wave.resize(wave.size() + tail, 0.0f);
    // A separate line holds the input plus its feedback, so `mix` sets the loudness of the repeats
    // without affecting how fast they die.
    Wave line(wave.size(), 0.0f);
    for (size_t i = 0; i < wave.size(); ++i) {
        const double back = i >= delay ? line[i - delay] : 0.0;
        line[i] = static_cast<float>(wave[i] + back * feedback);
        wave[i] = static_cast<float>(wave[i] + back * mix);
    }
}

// `size` is the time in seconds in which a comb falls to a thousandth, and must be above 0. With
// size 0.5 the 0.0297 s comb gets a gain of about 0.66, and 0.6 s of tail is added.
void Reverb(Wave& wave, int rate, double mix, double size) {
    // Four parallel combs into two all-passes: a small room, enough to give effects a space.
    static const double COMBS[] = {0.0297, 0.0371, 0.0411, 0.0437};
    static const double ALLPASSES[] = {0.0050, 0.0017};
    const size_t tail = Frames(size * 1.2, rate);
    wave.resize(wave.size() + tail, 0.0f);
    Wave wet(wave.size(), 0.0f);
    for (double seconds : COMBS) {
        const size_t d = Frames(seconds, rate);
        const double g = std::pow(0.001, seconds / size);
        Wave line(wave.size(), 0.0f);
        for (size_t i = 0; i < wave.size(); ++i) {
            const double back = i >= d ? line[i - d] : 0.0;
            line[i] = static_cast<float>(wave[i] + back * g);
            wet[i] += static_cast<float>(back * 0.25);
        }
    }
    for (double seconds : ALLPASSES) {
        const size_t d = Frames(seconds, rate);
        // The all-pass needs its past input as well as its past output, and wet is overwritten in
        // the loop, hence the copy.
        Wave in = wet;
        for (size_t i = 0; i < wet.size(); ++i) {
            const double back = i >= d ? wet[i - d] : 0.0;
            const double x = i >= d ? in[i - d] : 0.0;
            wet[i] = static_cast<float>(-0.7 * in[i] + x + 0.7 * back);
        }
    }
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<float>(wave[i] + wet[i] * mix);
}

double Peak(const Wave& wave) {
    double peak = 0;
    for (float v : wave) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

double Rms(const Wave& wave) {
    if (wave.empty())
        return 0;
    double sum = 0;
    for (float v : wave) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(wave.size()));
}

// A silent wave is left alone, which avoids dividing by zero.
void Normalize(Wave& wave, double peak) {
    const double current = Peak(wave);
    if (current > 0)
        Scale(wave, peak / current);
}

// The threshold is relative to the wave's own peak. Trimming comes before the fade so that the
// fade lands on audible sound. The last sample is multiplied by 0, and a silent wave ends up
// empty.
void Finish(Wave& wave, int rate) {
    const double floor = Peak(wave) * 0.0003;
    size_t end = wave.size();
    while (end > 0 && std::fabs(wave[end - 1]) <= floor) --end;
    wave.resize(end);
    const size_t fade = std::min(wave.size(), Frames(0.004, rate));
    for (size_t i = 0; i < fade; ++i)
        wave[wave.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / fade);
}

}  // namespace dsp
