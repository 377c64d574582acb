/*
 * Renders each instrument as a float wave from oscillators, noise, FM or a plucked delay line,
 * then packs it with its tuning, volume and panning into an xm::Instrument. Held tones go through
 * DetunedLoop and Looped, or through Evolving; decaying tones go through FadeTail and Pitched, and
 * percussion through Drum. All of them end in ToPcm, which brings each sound to the same peak, so
 * loudness in a song comes from the volume field and not from the wave.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Dsp.h"

using namespace dsp;

namespace instruments {
namespace {

constexpr int MIDDLE_C_PERIOD = 128;
// The dsp helpers are given a whole-number rate, 33482, while lengths and pitches worked out here
// use the exact 33482.2.
const int RATE = static_cast<int>(std::lround(RENDER_RATE));

// Brings a one-shot sample down to silence over its last `seconds`, so that a note that
// plays to the end of the sample does not stop with a click.
Wave FadeTail(Wave w, double seconds) {
    // An empty wave gives a fade of 0, so the loop and its division are skipped.
    const size_t fade = std::min(w.size(), static_cast<size_t>(seconds * RENDER_RATE));
    for (size_t i = 0; i < fade; ++i)
        w[w.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / fade);
    return w;
}

std::vector<int16_t> ToPcm(const Wave& w) {
    // A silent wave gets gain 0, which avoids dividing by zero. Otherwise the peak lands at 0.9 of
    // full scale, about 29490.
    const double peak = Peak(w);
    const double gain = peak > 0 ? 0.9 / peak : 0;
    std::vector<int16_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(w[i] * gain, -1.0, 1.0) * 32767));
    return out;
}

// `octave` is the octave whose C the sample holds (4 = middle C, 128 samples a cycle).
xm::Instrument Pitched(const char* name, const Wave& w, int octave) {
    xm::Instrument in;
    in.name = name;
    in.sample = ToPcm(w);
    // A lower octave has a longer cycle, so it must be played faster: octave 2 has 512 samples a
    // cycle and gets 24 + 24 = 48, four times the speed of octave 4.
    in.relativeNote = static_cast<int8_t>(24 + 12 * (4 - octave));
    in.finetune = 2;
    return in;
}

// Samples in one cycle of C: 128 for octave 4, 256 for 3, 512 for 2. The octave must not exceed 4,
// or the shift count goes negative.
int Period(int octave) {
    return MIDDLE_C_PERIOD << (4 - octave);
}

// A loop of `cycles * period` samples in which each voice makes a whole number of cycles,
// `detune` voices spread one cycle apart: a chorus that repeats exactly at the loop.
Wave DetunedLoop(int period, int cycles, int voices, int harmonics,
                 const std::function<double(int)>& level) {
    const size_t length = static_cast<size_t>(period * cycles);
    Wave w(length, 0.0f);
    CNoise phases(static_cast<uint32_t>(period + voices + harmonics));
    for (int v = 0; v < voices; ++v) {
        // With 128 cycles and 3 voices this gives 127, 128 and 129. Each is whole, so each voice
        // ends where it began, and neighbours drift through one full beat per loop.
        const int voiceCycles = cycles + v - voices / 2;
        for (int n = 1; n <= harmonics; ++n) {
            const double a = level(n);
            const double phase = phases.Uniform() * 2 * PI;
            const double step = 2 * PI * n * voiceCycles / static_cast<double>(length);
            for (size_t i = 0; i < length; ++i)
                w[i] += static_cast<float>(a * std::sin(step * static_cast<double>(i) + phase));
        }
    }
    return w;
}

// A single voice whose harmonic levels change with time (seconds), then hold still for the
// last `loopCycles` cycles, which become the loop.
xm::Instrument Evolving(const char* name, int octave, double seconds, int loopCycles, int harmonics,
                        const std::function<double(int, double)>& level) {
    const int period = Period(octave);
    // Truncating makes the changing part end on a cycle boundary. For the bass, 0.25 s is 16.35
    // cycles of 512 samples, cut to 16, plus 16 to loop; settle is then about 0.245 s.
    const int cycles = static_cast<int>(seconds * RENDER_RATE / period) + loopCycles;
    const double settle = static_cast<double>(cycles - loopCycles) * period / RENDER_RATE;
    Wave w(static_cast<size_t>(cycles * period), 0.0f);
    for (size_t i = 0; i < w.size(); ++i) {
        // Holding t at settle freezes the levels from the loop start onward, so the looped cycles
        // are identical and join without a step.
        const double t = std::min(static_cast<double>(i) / RENDER_RATE, settle);
        double v = 0;
        for (int n = 1; n <= harmonics; ++n)
            v += level(n, t) * std::sin(2 * PI * n * static_cast<double>(i % period) / period);
        w[i] = static_cast<float>(v);
    }
    xm::Instrument in = Pitched(name, w, octave);
    in.loopLength = static_cast<uint32_t>(loopCycles * period);
    in.loopStart = static_cast<uint32_t>(w.size()) - in.loopLength;
    return in;
}

// A tone that loops over the whole of `w` for as long as the note is held.
xm::Instrument Looped(const char* name, const Wave& w, int octave) {
    xm::Instrument in = Pitched(name, w, octave);
    in.loopLength = static_cast<uint32_t>(w.size());
    return in;
}

void Vibrato(xm::Instrument& in, uint8_t sweep, uint8_t depth, uint8_t rate) {
    in.vibratoSweep = sweep;
    in.vibratoDepth = depth;
    in.vibratoRate = rate;
}

// The last point is the sustain point, so a held note stays at that level until release and then
// falls at the fadeout rate. Serialize rejects more than 12 points.
void Sustained(xm::Instrument& in, std::vector<xm::EnvelopePoint> points, uint16_t fadeout) {
    in.envelope = std::move(points);
    in.sustainPoint = static_cast<int>(in.envelope.size()) - 1;
    in.fadeout = fadeout;
}

// No loop or envelope is set here, so a hit can run to the faded end of its sample.
xm::Instrument Drum(const char* name, const Wave& w, uint8_t volume, uint8_t panning) {
    xm::Instrument in;
    in.name = name;
    in.sample = ToPcm(FadeTail(w, 0.05));
    in.relativeNote = 24;
    in.finetune = 2;
    in.volume = volume;
    in.panning = panning;
    return in;
}

}  // namespace

xm::Instrument SoftLead() {
    const int period = Period(4);
    // The last factor halves harmonic 7 and cuts the higher ones harder, which keeps the tone
    // mellow.
    Wave w = DetunedLoop(period, 128, 3, 40, [](int n) {
        return (n % 2 ? 1.0 : 0.45) / n / (1 + std::pow(n / 7.0, 2));
    });
    xm::Instrument in = Looped("soft lead", w, 4);
    Sustained(in, {{0, 0}, {2, 64}, {16, 46}}, 1800);
    Vibrato(in, 40, 3, 12);
    in.volume = 60;
    return in;
}

xm::Instrument Flute() {
    const int period = Period(4);
    Wave w = DetunedLoop(period, 64, 1, 8, [](int n) { return n == 1 ? 1.0 : 0.25 / (n * n); });
    // a little breath, filtered and looped with the tone
    // (filtered twice round so that its end meets its start: no click at the loop)
    Wave breath =
        Noise(static_cast<double>(w.size()) / RENDER_RATE, RATE, 77, [](double) { return 0.04; });
    breath.insert(breath.end(), breath.begin(), breath.end());
    Filter(
        breath, RATE, Pass::BAND, [](double) { return 1800.0; }, 1.0);
    for (size_t i = 0; i < w.size(); ++i) w[i] += breath[w.size() + i];
    xm::Instrument in = Looped("flute", w, 4);
    Sustained(in, {{0, 0}, {4, 64}, {20, 50}}, 1400);
    Vibrato(in, 60, 4, 10);
    in.volume = 52;
    return in;
}

xm::Instrument Pluck() {
    // Karplus-Strong: a burst of noise in a delay line one cycle long, smoothed each pass.
    const int period = Period(4);
    const size_t length = static_cast<size_t>(1.3 * RENDER_RATE);
    Wave w(length, 0.0f);
    CNoise noise(5);
    std::vector<double> line(static_cast<size_t>(period));
    for (double& v : line) v = noise.Next();
    // a softer pick: pre-filter the burst
    for (size_t i = 1; i < line.size(); ++i) line[i] = 0.6 * line[i] + 0.4 * line[i - 1];
    // Each output feeds the one a cycle later: w[i + 128] = 0.498 * (w[i] + w[i + 1]). Averaging
    // neighbours dulls the high harmonics first, and the factor just below 1 lets the whole string
    // die away. The cell must be copied out before it is overwritten.
    for (size_t i = 0; i < length; ++i) {
        const size_t k = i % line.size();
        const double next = line[(k + 1) % line.size()];
        w[i] = static_cast<float>(line[k]);
        line[k] = 0.996 * 0.5 * (line[k] + next);
    }
    xm::Instrument in = Pitched("pluck", FadeTail(w, 0.1), 4);
    // The level stays flat because the sample decays by itself; the envelope is there so that a
    // released note fades, where FastTracker cuts a note that has none.
    Sustained(in, {{0, 64}, {1, 64}}, 900);
    in.volume = 44;
    in.panning = 96;
    return in;
}

xm::Instrument GlassBell() {
    const double freq = RENDER_RATE / Period(4);
    // The ratio 3.5 puts sidebands at multiples such as 2.5 and 4.5 of the note, hence the bell
    // colour. The modulation falls from 2.2 to about 0.8 after 0.25 s, so the strike is brighter
    // than the ring.
    Wave w = Fm(
        1.6, RATE, [=](double) { return freq; }, 3.5,
        [](double t) { return 2.2 * std::exp(-t / 0.25); },
        [](double t) { return Decay(t, 0.002, 0.45); });
    MixInto(w,
            Tone(
                1.6, RATE, Shape::SINE, [=](double) { return freq * 2; },
                [](double t) { return Decay(t, 0.002, 0.3); }),
            0, RATE, 0.3);
    xm::Instrument in = Pitched("glass bell", FadeTail(w, 0.3), 4);
    Sustained(in, {{0, 64}, {1, 64}}, 700);
    in.volume = 40;
    in.panning = 160;
    return in;
}

xm::Instrument EPiano() {
    const double freq = RENDER_RATE / Period(4);
    Wave w = Fm(
        2.2, RATE, [=](double) { return freq; }, 1.0,
        [](double t) { return 0.3 + 1.6 * std::exp(-t / 0.3); },
        [](double t) { return Decay(t, 0.003, 0.9); });
    // the tine: a high, fast-dying ping
    MixInto(w,
            Tone(
                0.2, RATE, Shape::SINE, [=](double) { return freq * 7; },
                [](double t) { return Decay(t, 0.001, 0.03); }),
            0, RATE, 0.25);
    xm::Instrument in = Pitched("electric piano", FadeTail(w, 0.4), 4);
    Sustained(in, {{0, 64}, {1, 64}}, 600);
    in.volume = 40;
    return in;
}

xm::Instrument Bass() {
    // bright is the harmonic whose level is halved. It slides from 12 at the start to about 3.15
    // when the loop begins, so the held part is duller than the attack.
    xm::Instrument in = Evolving("bass", 2, 0.25, 16, 24, [](int n, double t) {
        const double bright = 3.0 + 9.0 * std::exp(-t / 0.06);
        return (n % 2 ? 1.0 : 0.7) / n / (1 + std::pow(n / bright, 2));
    });
    Sustained(in, {{0, 64}, {8, 52}}, 2600);
    in.volume = 46;
    return in;
}

xm::Instrument SubBass() {
    xm::Instrument in = Evolving("sub bass", 2, 0.1, 8, 6, [](int n, double t) {
        if (n == 1)
            return 1.0;
        return (n == 2 ? 0.25 : 0.08 / n) * (0.4 + 0.6 * std::exp(-t / 0.05));
    });
    Sustained(in, {{0, 64}, {10, 56}}, 2200);
    in.volume = 52;
    return in;
}

xm::Instrument Pad() {
    const int period = Period(3);
    Wave w =
        DetunedLoop(period, 128, 5, 30, [](int n) { return 1.0 / n / (1 + std::pow(n / 4.0, 2)); });
    xm::Instrument in = Looped("string pad", w, 3);
    Sustained(in, {{0, 0}, {25, 64}, {50, 54}}, 420);
    in.volume = 26;
    return in;
}

xm::Instrument Kick() {
    Wave w = Tone(
        0.45, RATE, Shape::SINE, [](double t) { return Glide(t, 160, 48, 0.08); },
        [](double t) { return Decay(t, 0.001, 0.16); });
    Wave click = Noise(0.004, RATE, 3, [](double t) { return 1 - t / 0.004; });
    MixInto(w, click, 0, RATE, 0.3);
    Saturate(w, 1.4);
    return Drum("kick", w, 60, 128);
}

xm::Instrument Snare() {
    Wave w = Noise(0.3, RATE, 8, [](double t) { return Decay(t, 0.001, 0.08); });
    Filter(
        w, RATE, Pass::BAND, [](double) { return 2200.0; }, 0.6);
    // Filtering changes the noise level, so it is set again before the drum tone goes in at 0.6;
    // the balance then holds even if the filter is altered.
    Normalize(w, 0.7);
    MixInto(w,
            Tone(
                0.2, RATE, Shape::TRIANGLE, [](double t) { return Glide(t, 190, 160, 0.05); },
                [](double t) { return Decay(t, 0.001, 0.05); }),
            0, RATE, 0.6);
    return Drum("snare", w, 42, 120);
}

xm::Instrument Clap() {
    Wave w;
    // Three 20 ms bursts start at 0, 11 and 22 ms and overlap, then a longer tail enters at 30 ms.
    // Separate seeds keep the bursts from being copies of one another.
    for (int i = 0; i < 3; ++i)
        MixInto(w,
                Noise(0.02, RATE, 60 + static_cast<uint32_t>(i),
                      [](double t) { return Decay(t, 0.0005, 0.005); }),
                i * 0.011, RATE, 1.0);
    MixInto(w, Noise(0.3, RATE, 63, [](double t) { return 0.6 * Decay(t, 0.002, 0.07); }), 0.03,
            RATE, 1.0);
    Filter(
        w, RATE, Pass::BAND, [](double) { return 1400.0; }, 1.2);
    Reverb(w, RATE, 0.3, 0.6);
    return Drum("clap", w, 36, 136);
}

xm::Instrument ClosedHat() {
    Wave w = Noise(0.12, RATE, 9, [](double t) { return Decay(t, 0.0005, 0.022); });
    Filter(
        w, RATE, Pass::HIGH, [](double) { return 7000.0; }, 0.8);
    return Drum("closed hat", w, 24, 168);
}

// Much the same recipe as the closed hat; the decay of 0.16 against 0.022 is what makes it ring
// open.
xm::Instrument OpenHat() {
    Wave w = Noise(0.5, RATE, 10, [](double t) { return Decay(t, 0.002, 0.16); });
    Filter(
        w, RATE, Pass::HIGH, [](double) { return 6500.0; }, 0.8);
    return Drum("open hat", w, 20, 168);
}

xm::Instrument Shaker() {
    Wave w = Noise(0.12, RATE, 12, [](double t) { return Decay(t, 0.008, 0.035); });
    Filter(
        w, RATE, Pass::BAND, [](double) { return 6000.0; }, 1.0);
    return Drum("shaker", w, 22, 90);
}

}  // namespace instruments
