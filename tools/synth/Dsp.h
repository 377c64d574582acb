#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The small toolkit the effect and instrument makers are built from: oscillators,
// envelopes, filters and mixing on mono float buffers (-1..1).
namespace dsp {

using Wave = std::vector<float>;
using Curve = std::function<double(double t)>;  // a value as a function of seconds

constexpr double PI = 3.14159265358979323846;

enum class Shape { SINE, TRIANGLE, SAW, SQUARE, PULSE25 };

// Repeatable white noise: the same seed always gives the same sound file.
class CNoise {
public:
    explicit CNoise(uint32_t seed) : state(seed ? seed : 1) {}
    float Next();      // -1..1
    double Uniform();  // 0..1
    int Below(int n) { return static_cast<int>(Uniform() * n) % (n > 0 ? n : 1); }

private:
    uint32_t state;
};

size_t Frames(double seconds, int rate);
// One sample of a waveform at `phase` (cycles, 0..1); `step` is the phase advance per
// sample, used to smooth the edges of saw and square against aliasing.
double Oscillator(Shape shape, double phase, double step);

// A tone whose frequency and amplitude follow curves over time.
Wave Tone(double seconds, int rate, Shape shape, const Curve& frequency, const Curve& amplitude);
// FM: carrier `frequency`, modulator at `ratio` times it with modulation `index`.
Wave Fm(double seconds, int rate, const Curve& frequency, double ratio, const Curve& index,
        const Curve& amplitude);
Wave Noise(double seconds, int rate, uint32_t seed, const Curve& amplitude);

// Envelopes.
double Decay(double t, double attack, double tau);  // fast attack, exponential fall
double Adsr(double t, double attack, double decay, double sustain, double release, double length);
double Glide(double t, double from, double to, double seconds);  // exponential pitch glide

// State-variable filter whose cutoff (Hz) may move with time.
enum class Pass { LOW, BAND, HIGH };
void Filter(Wave& wave, int rate, Pass pass, const Curve& cutoff, double resonance);

void MixInto(Wave& target, const Wave& source, double atSeconds, int rate, double gain);
void Scale(Wave& wave, double gain);
void Saturate(Wave& wave, double drive);  // soft clipping for warmth and weight
void Reverse(Wave& wave);
void Echo(Wave& wave, int rate, double delaySeconds, double feedback, double mix);
void Reverb(Wave& wave, int rate, double mix, double size);
void Normalize(Wave& wave, double peak);
// Fades the last milliseconds to zero and drops what is quieter than -70 dB at the end.
void Finish(Wave& wave, int rate);
double Peak(const Wave& wave);
double Rms(const Wave& wave);

}  // namespace dsp
