/*
 * Synthesises numbered sound effects from the dsp building blocks. Make looks the number up in
 * Table, calls the builder found there and then brings the result to a common level. Builders
 * therefore care only about the balance between their own layers and may exceed 1 while mixing.
 * Their usual path is to create a layer, filter it, mix it in at an offset, and put saturation,
 * echo or reverb over the sum. Random parts use fixed seeds, so an effect comes out the same on
 * each call.
 */
#include "Effects.h"

#include <array>
#include <cmath>

using namespace dsp;

namespace effects {
namespace {

constexpr int R = RATE;
// Ceiling for the average level, applied in Make after peak normalising. A steady sine at peak
// 0.89 has an RMS of about 0.63 and would be scaled by 0.4.
constexpr double MAX_RMS = 0.25;

// Equal temperament around 69 = 440 Hz; twelve steps double the frequency, so 93 is 1760 Hz.
double Note(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A bell-like strike: a few partials, the higher ones dying sooner.
Wave Bell(double freq, double seconds, double tau) {
    // The upper ratios aren't whole numbers, which is what makes the tone metallic instead of
    // string-like.
    static const double RATIOS[] = {1.0, 2.0, 2.76, 4.07, 5.43};
    static const double LEVELS[] = {1.0, 0.45, 0.3, 0.14, 0.08};
    Wave out(Frames(seconds, R), 0.0f);
    for (int p = 0; p < 5; ++p) {
        const double f = freq * RATIOS[p];
        // With tau = 0.16 the first partial keeps 0.16 s and the fifth gets 0.16 / 4.2, about 0.04
        // s.
        const double decay = tau / (1 + p * 0.8);
        MixInto(out,
                Tone(
                    seconds, R, Shape::SINE, [=](double) { return f; },
                    [=](double t) { return Decay(t, 0.002, decay); }),
                0, R, LEVELS[p]);
    }
    return out;
}

// A brassy note: saw through a low-pass that opens on the attack.
Wave Brass(double freq, double seconds, double level = 1.0) {
    Wave w = Tone(
        seconds, R, Shape::SAW,
        [=](double t) { return freq * (1 + 0.004 * std::sin(2 * PI * 5.5 * t)); },
        [=](double t) { return level * Adsr(t, 0.015, 0.08, 0.75, 0.06, seconds); });
    // A second saw, 0.6 % sharp and without vibrato, beats against the first and thickens the
    // note.
    MixInto(w,
            Tone(
                seconds, R, Shape::SAW, [=](double) { return freq * 1.006; },
                [=](double t) { return level * Adsr(t, 0.015, 0.08, 0.75, 0.06, seconds); }),
            0, R, 0.6);
    // The cutoff climbs from 600 to 5600 Hz in 20 ms and sinks back. Filtering after the mix moves
    // both saws together.
    Filter(
        w, R, Pass::LOW, [=](double t) { return 600 + 5000 * Decay(t, 0.02, 0.15); }, 0.9);
    return w;
}

// A low body blow: a sine that drops in pitch, the heart of thuds and explosions.
Wave Thump(double from, double to, double drop, double tau, double seconds) {
    // The pitch reaches `to` after `drop` seconds and stays there while the level goes on falling
    // with `tau`.
    return Tone(
        seconds, R, Shape::SINE, [=](double t) { return Glide(t, from, to, drop); },
        [=](double t) { return Decay(t, 0.002, tau); });
}

Wave Explosion(double seconds, double cutoffFrom, double cutoffTo, double tau, double thumpFrom,
               double thumpTau, double drive, uint32_t seed) {
    Wave w = Noise(seconds, R, seed, [=](double t) { return Decay(t, 0.003, tau); });
    // two passes: a steep slope keeps the blast dark and heavy
    const Curve cutoff = [=](double t) { return Glide(t, cutoffFrom, cutoffTo, seconds * 0.7); };
    Filter(w, R, Pass::LOW, cutoff, 0.8);
    Filter(w, R, Pass::LOW, cutoff, 0.7);
    // The low-pass passes take away much of the noise, so its level is reset here; otherwise the
    // thump's 0.9 would have no fixed relation to it.
    Normalize(w, 0.8);
    MixInto(w, Thump(thumpFrom, thumpFrom * 0.45, 0.25, thumpTau, seconds), 0, R, 0.9);
    // crackle: sparse debris in the tail
    CNoise n(seed * 7 + 1);
    for (int i = 0; i < 40; ++i) {
        // Grains start between 0.03 s and 0.03 + 0.6 * seconds, which leaves room for their 0.02 s
        // at the durations used here.
        const double at = 0.03 + n.Uniform() * seconds * 0.6;
        Wave grain = Noise(0.02, R, seed + 100 + static_cast<uint32_t>(i),
                           [](double t) { return Decay(t, 0.0005, 0.004); });
        // The curve draws a new cutoff for each sample, which roughens the grain. It shares `n`
        // with the start times, so changing the grain length or the rate also moves the later
        // grains.
        Filter(
            grain, R, Pass::BAND, [&](double) { return 600 + 1400 * n.Uniform(); }, 2);
        // Later debris is quieter: in a 0.7 s blast a grain at 0.28 s gets 0.5 / e, about 0.18.
        MixInto(w, grain, at, R, 0.5 * std::exp(-at / (seconds * 0.4)));
    }
    // Comes last so that blast, thump and crackle are squashed together as one sound.
    Saturate(w, drive);
    return w;
}

Wave Chime() {  // 0: a block dissolves
    Wave w = Bell(Note(93), 0.5, 0.16);
    // A fainter bell a fifth higher follows 20 ms later and dies sooner, adding sparkle to the
    // strike.
    MixInto(w, Bell(Note(100), 0.4, 0.1), 0.02, R, 0.35);
    Reverb(w, R, 0.25, 0.5);
    return w;
}

Wave Landing() {  // 1: the piece settles on the stack
    // The thump falls from 150 to 55 Hz within 60 ms; the short noise below supplies the contact
    // that a pure sine lacks.
    Wave w = Thump(150, 55, 0.06, 0.045, 0.2);
    Wave contact = Noise(0.03, R, 11, [](double t) { return Decay(t, 0.0005, 0.006); });
    Filter(
        contact, R, Pass::LOW, [](double) { return 900.0; }, 0.7);
    MixInto(w, contact, 0, R, 0.5);
    return w;
}

Wave Blip() {  // 2
    Wave w = Tone(
        0.08, R, Shape::TRIANGLE, [](double) { return 660.0; },
        [](double t) { return Adsr(t, 0.003, 0.02, 0.6, 0.03, 0.08); });
    // The second note, a fourth higher, starts 10 ms before the first one ends, so the fade of one
    // runs into the attack of the next.
    MixInto(w,
            Tone(
                0.1, R, Shape::TRIANGLE, [](double) { return 880.0; },
                [](double t) { return Adsr(t, 0.003, 0.02, 0.6, 0.05, 0.1); }),
            0.07, R, 1.0);
    return w;
}

Wave StartJingle() {  // 3: a game begins in silence
    Wave w;
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // Notes start 0.09 s apart but last 0.12 s, so they overlap slightly; the fourth rings on
        // for 0.45 s.
        const double len = i == 3 ? 0.45 : 0.12;
        Wave n = Tone(
            len, R, Shape::PULSE25, [=](double) { return Note(notes[i]); },
            [=](double t) { return Adsr(t, 0.004, 0.05, 0.6, 0.08, len); });
        Filter(
            n, R, Pass::LOW, [](double) { return 3500.0; }, 0.7);
        MixInto(w, n, i * 0.09, R, 0.7);
    }
    // Adding 12 makes these 76 and 79, which enter together with the final 84 and complete a C
    // major chord.
    for (int midi : {64, 67}) {
        MixInto(w,
                Tone(
                    0.45, R, Shape::TRIANGLE, [=](double) { return Note(midi + 12); },
                    [](double t) { return Adsr(t, 0.01, 0.1, 0.5, 0.15, 0.45); }),
                0.27, R, 0.4);
    }
    Reverb(w, R, 0.2, 0.6);
    return w;
}

Wave Vortex() {  // 4: the table spins
    const double len = 1.3;
    // The phase 2t + 3t² means a rate of 2 + 6t Hz, from 2 Hz at the start to 9.8 Hz at 1.3 s.
    auto lfo = [](double t) { return std::sin(2 * PI * (2 * t + 3 * t * t)); };  // speeding up
    Wave w = Tone(
        len, R, Shape::SAW, [&](double t) { return Glide(t, 180, 520, len) * (1 + 0.06 * lfo(t)); },
        [=](double t) { return Adsr(t, 0.2, 0.2, 0.8, 0.35, len); });
    // This voice runs about a fifth above the first and has no wobble, so the interval between
    // them keeps shifting.
    MixInto(w,
            Tone(
                len, R, Shape::SAW, [](double t) { return Glide(t, 271, 781, 1.3); },
                [=](double t) { return Adsr(t, 0.2, 0.2, 0.8, 0.35, len); }),
            0, R, 0.6);
    Wave air = Noise(len, R, 4, [=](double t) { return Adsr(t, 0.3, 0.2, 0.7, 0.4, len); });
    MixInto(w, air, 0, R, 0.5);
    // The filter uses the same lfo as the pitch, so tone and brightness swing together while the
    // centre drifts up by 1500 Hz per second.
    Filter(
        w, R, Pass::BAND, [&](double t) { return 1200 + 900 * lfo(t) + 1500 * t; }, 4);
    return w;
}

Wave RowAway() {  // 5: a row vanishes upward, a relief
    const double len = 0.6;
    Wave w = Noise(len, R, 5, [=](double t) { return Adsr(t, 0.05, 0.1, 0.7, 0.35, len); });
    Filter(
        w, R, Pass::BAND, [=](double t) { return Glide(t, 500, 6000, len); }, 2.5);
    // A narrow band-pass leaves little level, so the whoosh is set to 0.6 before the sine and the
    // bell are balanced against it.
    Normalize(w, 0.6);
    MixInto(w,
            Tone(
                len, R, Shape::SINE, [=](double t) { return Glide(t, 600, 1800, len); },
                [=](double t) { return 0.5 * Adsr(t, 0.02, 0.1, 0.6, 0.3, len); }),
            0, R, 1.0);
    // The bell starts at 0.35 s and lasts 0.3 s, so it stretches the sound from 0.6 to 0.65 s.
    MixInto(w, Bell(Note(96), 0.3, 0.08), 0.35, R, 0.3);
    return w;
}

Wave Grind(double from, double to, double len, uint32_t seed) {
    // a heavy rising ratchet: square chopped at a mechanical rate
    Wave w = Tone(
        len, R, Shape::SQUARE, [=](double t) { return Glide(t, from, to, len); },
        [=](double t) {
            // The level swings between 0.1 and 1.0, 22 times a second; staying above 0 makes it a
            // ratchet instead of separate pulses.
            const double chop = 0.55 + 0.45 * std::sin(2 * PI * 22 * t);
            return chop * Adsr(t, 0.02, 0.05, 0.9, 0.08, len);
        });
    Wave grit =
        Noise(len, R, seed, [=](double t) { return 0.3 * Adsr(t, 0.02, 0.05, 0.9, 0.08, len); });
    MixInto(w, grit, 0, R, 1.0);
    Filter(
        w, R, Pass::LOW, [](double) { return 900.0; }, 1.2);
    return w;
}

Wave RowAdded() {  // 6: the floor pushes up a row
    Wave w = Grind(70, 110, 0.55, 6);
    // The thud enters 50 ms before the grind ends, under its release, and rings on until 0.75 s.
    MixInto(w, Thump(120, 50, 0.08, 0.07, 0.25), 0.5, R, 1.2);
    Saturate(w, 1.5);
    return w;
}

Wave MilkShake() {  // 7: the table is shaken
    const double len = 0.9;
    Wave w = Noise(len, R, 7, [=](double t) {
        // The absolute value gives 13 bursts a second, and the fourth power narrows them so that
        // there is near silence between shakes.
        const double s = std::pow(std::fabs(std::sin(PI * 13 * t)), 4);
        return s * Adsr(t, 0.01, 0.1, 0.8, 0.3, len);
    });
    Filter(
        w, R, Pass::HIGH, [](double) { return 3000.0; }, 0.8);
    Normalize(w, 0.6);
    MixInto(w,
            Tone(
                len, R, Shape::TRIANGLE,
                [](double t) { return 220 * (1 + 0.3 * std::sin(2 * PI * 8 * t)); },
                [=](double t) { return 0.5 * Adsr(t, 0.02, 0.1, 0.7, 0.3, len); }),
            0, R, 1.0);
    return w;
}

Wave Pop() {  // 8
    // The glide is over after 50 ms and the last 20 ms hold 1300 Hz under the release.
    return Tone(
        0.07, R, Shape::SINE, [](double t) { return Glide(t, 400, 1300, 0.05); },
        [](double t) { return Adsr(t, 0.002, 0.02, 0.7, 0.03, 0.07); });
}

Wave Buzz() {  // 9
    Wave w = Tone(
        0.25, R, Shape::PULSE25, [](double) { return 120.0; },
        [](double t) { return Adsr(t, 0.005, 0.02, 0.9, 0.03, 0.25); });
    Filter(
        w, R, Pass::LOW, [](double) { return 1600.0; }, 1.0);
    return w;
}

Wave Mirror() {  // 10: the table flips: a bell heard backwards, then forwards
    // The bells decay, so reversing them gives a swell whose loudest point is at the end, 0.6 s,
    // exactly where the forward strike is mixed in.
    Wave swell = Bell(Note(88), 0.6, 0.2);
    // Detuning the upper bell by 0.3 % sets the swell slightly apart from the later strike.
    MixInto(swell, Bell(Note(95) * 1.003, 0.6, 0.2), 0, R, 0.7);
    Reverse(swell);
    Wave w = swell;
    Wave after = Bell(Note(88), 0.5, 0.12);
    MixInto(after, Bell(Note(95), 0.5, 0.12), 0, R, 0.7);
    MixInto(w, after, 0.6, R, 0.6);
    // Applied to the whole sum, so the swell is echoed as well; it adds about 0.7 s of tail.
    Echo(w, R, 0.11, 0.35, 0.4);
    return w;
}

Wave SmallBomb() {
    return Explosion(0.7, 2200, 150, 0.15, 90, 0.12, 1.6, 11);
}  // 11
// Same recipe as the small one, but the cutoff starts lower and closes to 60 Hz over 0.7 * 1.6 =
// 1.12 s, with a deeper thump and more drive.
Wave MaxiBomb() {
    return Explosion(1.6, 1400, 60, 0.45, 65, 0.3, 2.5, 12);
}  // 12

Wave LunarGravity() {  // 13: weightless, slowly drifting down
    const double len = 1.3;
    Wave w = Tone(
        len, R, Shape::SINE,
        [=](double t) { return Glide(t, 880, 440, len) * (1 + 0.03 * std::sin(2 * PI * 3 * t)); },
        [=](double t) { return Adsr(t, 0.25, 0.2, 0.8, 0.5, len); });
    // The triangle follows a fifth above, an octave down like the sine, but fades in more slowly
    // and has no vibrato.
    MixInto(w,
            Tone(
                len, R, Shape::TRIANGLE, [=](double t) { return Glide(t, 1320, 660, len); },
                [=](double t) { return 0.3 * Adsr(t, 0.35, 0.2, 0.8, 0.5, len); }),
            0, R, 1.0);
    // With feedback 0.45 the tail adds about 1.6 s; Finish later trims what falls below its
    // threshold.
    Echo(w, R, 0.18, 0.45, 0.5);
    return w;
}

Wave GravityBack() {  // 14: weight returns to normal
    Wave w;
    const int notes[] = {79, 72};
    // Falls a fifth, with the second, longer note starting 10 ms before the first ends.
    for (int i = 0; i < 2; ++i) {
        const double len = i ? 0.3 : 0.12;
        MixInto(w,
                Tone(
                    len, R, Shape::TRIANGLE, [=](double) { return Note(notes[i]); },
                    [=](double t) { return Adsr(t, 0.004, 0.05, 0.6, 0.1, len); }),
                i * 0.11, R, 0.8);
    }
    return w;
}

Wave MarsGravity() {  // 15: everything becomes heavy
    const double len = 1.1;
    Wave w = Tone(
        len, R, Shape::SAW, [=](double t) { return Glide(t, 110, 55, len * 0.8); },
        [=](double t) { return Adsr(t, 0.01, 0.2, 0.8, 0.3, len); });
    // The two saws start 1.5 Hz apart and end 0.6 Hz apart, so their beating slows as the drone
    // sinks.
    MixInto(w,
            Tone(
                len, R, Shape::SAW, [=](double t) { return Glide(t, 111.5, 55.6, len * 0.8); },
                [=](double t) { return Adsr(t, 0.01, 0.2, 0.8, 0.3, len); }),
            0, R, 0.9);
    Filter(
        w, R, Pass::LOW, [=](double t) { return Glide(t, 1500, 250, len); }, 1.5);
    // Mixed in after the low-pass so that the closing cutoff doesn't touch the blow.
    MixInto(w, Thump(100, 40, 0.1, 0.15, 0.5), 0, R, 0.8);
    Saturate(w, 1.3);
    return w;
}

Wave Lsd() {  // 16: colours go strange
    const double len = 1.4;
    // The carrier swings one semitone either way around 440 Hz five times a second, while the
    // index moves between 0 and 6 three times a second.
    return Fm(
        len, R, [](double t) { return 440 * std::pow(2.0, std::sin(2 * PI * 5 * t) / 12); }, 1.5,
        [](double t) { return 3 + 3 * std::sin(2 * PI * 3 * t); },
        [=](double t) { return Adsr(t, 0.05, 0.1, 0.8, 0.3, len); });
}

Wave LsdEnds() {  // 17: the colours settle
    const double len = 0.7;
    return Fm(
        len, R, [=](double t) { return Glide(t, 700, 523, len * 0.6); }, 1.5,
        [=](double t) { return 5 * std::exp(-t / 0.15); },
        [=](double t) { return Adsr(t, 0.01, 0.1, 0.7, 0.3, len); });
}

Wave CrazyBlocks() {  // 18: blocks chatter at random
    Wave w;
    CNoise n(18);
    // A major pentatonic scale, so random picks don't clash. Its length has to match the 11 passed
    // to Below.
    static const int SCALE[] = {60, 62, 64, 67, 69, 72, 74, 76, 79, 81, 84};
    double at = 0;
    while (at < 0.8) {
        // Length, pitch and shape are drawn from one generator in this order; adding or moving a
        // draw changes the blips that follow.
        const double len = 0.03 + 0.04 * n.Uniform();
        const double f = Note(SCALE[n.Below(11)]);
        MixInto(w,
                Tone(
                    len, R, n.Below(2) ? Shape::SQUARE : Shape::PULSE25, [=](double) { return f; },
                    [=](double t) { return Adsr(t, 0.002, 0.01, 0.7, 0.01, len); }),
                at, R, 0.5);
        at += len + 0.01;
    }
    Filter(
        w, R, Pass::LOW, [](double) { return 5000.0; }, 0.7);
    return w;
}

Wave PowersGone() {  // 19: five spells drain away
    Wave w;
    for (int i = 0; i < 5; ++i) {
        // Starts step down a whole tone, 84 to 76, and each blip slides down a further fifth of
        // its frequency. At 0.12 s long and 0.13 s apart they stay separate.
        const double f = Note(84 - 2 * i);
        MixInto(w,
                Tone(
                    0.12, R, Shape::PULSE25, [=](double t) { return Glide(t, f, f * 0.8, 0.12); },
                    [](double t) { return Adsr(t, 0.003, 0.03, 0.6, 0.05, 0.12); }),
                i * 0.13, R, 0.6);
    }
    Filter(
        w, R, Pass::LOW, [](double) { return 3000.0; }, 0.8);
    return w;
}

Wave Rain() {  // 20: a whoosh of rain drops
    const double len = 1.4;
    Wave w = Noise(len, R, 20, [=](double t) { return Adsr(t, 0.4, 0.3, 0.6, 0.6, len); });
    // The centre rises from 800 to 3000 Hz at half time and returns, as a gust passing by.
    Filter(
        w, R, Pass::BAND, [=](double t) { return 800 + 2200 * std::sin(PI * t / len); }, 1.2);
    Normalize(w, 0.6);
    CNoise n(21);
    for (int i = 0; i < 25; ++i) {
        // Drops start between 0.1 and 1.2 s, so their 0.04 s fit inside the noise and don't
        // lengthen the sound.
        const double at = 0.1 + n.Uniform() * (len - 0.3);
        const double f = 2000 + 2500 * n.Uniform();
        MixInto(w,
                Tone(
                    0.04, R, Shape::SINE, [=](double t) { return Glide(t, f, f * 1.4, 0.03); },
                    [](double t) { return Decay(t, 0.001, 0.008); }),
                at, R, 0.35);
    }
    return w;
}

Wave ColorGone() {  // 21: one colour dissolves
    const double len = 0.8;
    Wave w = Noise(len, R, 22, [=](double t) { return 0.4 * Adsr(t, 0.01, 0.1, 0.6, 0.5, len); });
    Filter(
        w, R, Pass::HIGH, [](double) { return 2500.0; }, 0.8);
    CNoise n(23);
    for (int i = 0; i < 18; ++i) {
        // The random part is below 0.01 s and the spacing is 0.035 s, so the sparkles keep their
        // falling order.
        const double at = i * 0.035 + n.Uniform() * 0.01;
        // The base pitch loses 7 % per step, from 3500 Hz to about 1020 Hz at the last one; the
        // random part raises it by up to 10 %.
        const double f = 3500 * std::pow(0.93, i) * (1 + 0.1 * n.Uniform());
        MixInto(w,
                Tone(
                    0.08, R, Shape::SINE, [=](double) { return f; },
                    [](double t) { return Decay(t, 0.001, 0.02); }),
                at, R, 0.5);
    }
    Reverb(w, R, 0.3, 0.5);
    return w;
}

Wave RandomStart() {  // 22: the piece appears somewhere unexpected: dice, then a lift
    Wave w;
    CNoise n(24);
    for (int i = 0; i < 4; ++i) {
        Wave click = Noise(0.03, R, 30 + static_cast<uint32_t>(i),
                           [](double t) { return Decay(t, 0.0005, 0.006); });
        // Drawn once and captured by value, so a click keeps one pitch throughout, and the four
        // differ like separate dice.
        const double centre = 1500 + 2000 * n.Uniform();
        Filter(
            click, R, Pass::BAND, [=](double) { return centre; }, 4);
        MixInto(w, click, i * 0.05 + n.Uniform() * 0.015, R, 1.5);
    }
    // Enters at 0.22 s, after the last click has ended by 0.195 s at the latest.
    MixInto(w,
            Tone(
                0.2, R, Shape::TRIANGLE, [](double t) { return Glide(t, 500, 1400, 0.18); },
                [](double t) { return Adsr(t, 0.005, 0.05, 0.7, 0.08, 0.2); }),
            0.22, R, 0.6);
    return w;
}

Wave FourRowsAdded() {  // 23: four heavy steps up
    Wave w;
    const int notes[] = {33, 36, 38, 40};
    for (int i = 0; i < 4; ++i) {
        // Steps of 0.22 s with 0.2 s of sound leave a 20 ms gap, and the thump on the same offset
        // marks the start of the step.
        MixInto(w, Grind(Note(notes[i]), Note(notes[i]) * 1.1, 0.2, 40 + static_cast<uint32_t>(i)),
                i * 0.22, R, 0.8);
        MixInto(w, Thump(130, 50, 0.06, 0.06, 0.2), i * 0.22, R, 1.0);
    }
    Saturate(w, 1.5);
    return w;
}

Wave FourRowsRemoved() {  // 24: four rows swept away, brighter each time
    Wave w;
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) {
        Wave swish = Noise(0.2, R, 50 + static_cast<uint32_t>(i),
                           [](double t) { return Adsr(t, 0.03, 0.05, 0.6, 0.1, 0.2); });
        // The sweep starts 500 Hz higher for each row, at 1000, 1500, 2000 and 2500 Hz, but ends
        // at 7000 Hz in all four.
        Filter(
            swish, R, Pass::BAND, [=](double t) { return Glide(t, 1000.0 + i * 500, 7000, 0.2); },
            2);
        MixInto(w, swish, i * 0.2, R, 0.5);
        // The bell comes 50 ms into its swish, when the 30 ms attack is over.
        MixInto(w, Bell(Note(notes[i]), 0.35, 0.1), i * 0.2 + 0.05, R, 0.35);
    }
    Reverb(w, R, 0.2, 0.5);
    return w;
}

Wave Xtasy() {  // 25: a shimmering rush of joy
    Wave w;
    const int chord[] = {72, 76, 79, 83, 84, 88, 91, 95, 96, 91, 88, 84};
    // Notes last 0.25 s but start 0.075 s apart, so three or four sound at once and the run blurs
    // into a chord.
    for (int i = 0; i < 12; ++i) {
        const double f = Note(chord[i]);
        MixInto(w,
                Tone(
                    0.25, R, Shape::SAW,
                    [=](double t) { return f * (1 + 0.01 * std::sin(2 * PI * 7 * t)); },
                    [](double t) { return Adsr(t, 0.005, 0.08, 0.4, 0.1, 0.25); }),
                i * 0.075, R, 0.3);
    }
    // One sweep over the finished run, not per note: the cutoff reaches 7500 Hz at 1 s, close to
    // the end, so later notes are brighter.
    Filter(
        w, R, Pass::LOW, [](double t) { return 1500 + 6000 * std::min(1.0, t); }, 1.5);
    Reverb(w, R, 0.35, 0.8);
    return w;
}

Wave Meteor() {  // 26: a falling whistle, then the impact
    const double fall = 0.7;
    Wave w = Tone(
        fall, R, Shape::SINE, [=](double t) { return Glide(t, 2500, 300, fall); },
        [=](double t) { return 0.5 * Adsr(t, 0.1, 0.1, 0.9, 0.02, fall); });
    // The hiss grows in a straight line up to 0.15 at the moment of impact.
    Wave hiss = Noise(fall, R, 26, [=](double t) { return 0.15 * t / fall; });
    Filter(
        hiss, R, Pass::HIGH, [](double) { return 4000.0; }, 0.7);
    MixInto(w, hiss, 0, R, 1.0);
    // The blast is placed where the whistle stops; MixInto extends the buffer from 0.7 to 1.7 s.
    MixInto(w, Explosion(1.0, 1800, 90, 0.3, 70, 0.25, 2.2, 27), fall, R, 1.0);
    return w;
}

Wave ComboFanfare() {  // 27: a combo: rising brass and a bright chord
    Wave w;
    const int rise[] = {67, 72, 76, 79};
    // Rising notes last 0.11 s at 0.1 s spacing, so they join up, and the chord follows at 0.4 s,
    // right after the fourth step.
    for (int i = 0; i < 4; ++i) MixInto(w, Brass(Note(rise[i]), 0.11), i * 0.1, R, 0.5);
    for (int midi : {72, 76, 79, 84}) MixInto(w, Brass(Note(midi), 0.5, 0.8), 0.4, R, 0.3);
    Reverb(w, R, 0.2, 0.6);
    return w;
}

Wave FastDropClick() {  // 28: the fast-drop key
    // A straight fall to 0 over 4 ms gives the click its edge; the 3 kHz tone below gives it a
    // pitch.
    Wave w = Noise(0.004, R, 28, [](double t) { return 1 - t / 0.004; });
    MixInto(w,
            Tone(
                0.03, R, Shape::SINE, [](double) { return 3000.0; },
                [](double t) { return Decay(t, 0.0003, 0.004); }),
            0, R, 0.8);
    // The high-pass takes out low content that would turn the click into a thud.
    Filter(
        w, R, Pass::HIGH, [](double) { return 600.0; }, 0.7);
    return w;
}

Wave RotateTick() {  // 29: colours turn, a wooden tick
    Wave w = Tone(
        0.05, R, Shape::SINE, [](double) { return 1800.0; },
        [](double t) { return Decay(t, 0.0005, 0.008); });
    // The second tone, at 1.6 times the first and dying sooner, isn't a harmonic, which makes the
    // tick sound like struck wood.
    MixInto(w,
            Tone(
                0.05, R, Shape::SINE, [](double) { return 2900.0; },
                [](double t) { return Decay(t, 0.0005, 0.005); }),
            0, R, 0.5);
    Wave knock = Noise(0.006, R, 29, [](double t) { return 1 - t / 0.006; });
    Filter(
        knock, R, Pass::BAND, [](double) { return 2200.0; }, 2);
    MixInto(w, knock, 0, R, 0.7);
    return w;
}

Wave GameOver() {  // 30: the sad fall, four drooping notes
    Wave w;
    const int notes[] = {67, 66, 65, 64};
    double at = 0;
    for (int i = 0; i < 4; ++i) {
        const double len = i == 3 ? 1.3 : 0.38;
        // Halving the frequency puts the notes one octave below the listed numbers.
        const double f = Note(notes[i]) / 2;
        const bool last = i == 3;
        Wave n = Tone(
            len, R, Shape::SAW,
            [=](double t) {
                // Only the last note sags, by about two semitones: 164.8 Hz ends near 146.7 Hz.
                // Its vibrato fades in over the first half second.
                const double droop = last ? Glide(t, 1.0, 0.89, len) : 1.0;
                const double vib =
                    last ? 0.012 * std::sin(2 * PI * 5 * t) * std::min(1.0, t * 2) : 0;
                return f * droop * (1 + vib);
            },
            [=](double t) { return Adsr(t, 0.03, 0.1, 0.8, last ? 0.6 : 0.08, len); });
        // a muted "wah" on each note
        Filter(
            n, R, Pass::LOW,
            [=](double t) {
                // The cutoff opens from 350 to 1750 Hz and closes again within the note, or within
                // 0.45 s for the long one, which then stays muted.
                return 350 + 1400 * std::sin(PI * std::min(1.0, t / std::min(len, 0.45)));
            },
            2.5);
        MixInto(w, n, at, R, 0.6);
        // Short notes last 0.38 s but advance by 0.42 s, leaving a 40 ms breath between them; the
        // last one starts at 1.26 s.
        at += len == 1.3 ? len : 0.42;
    }
    Reverb(w, R, 0.25, 0.9);
    return w;
}

// Builder and text sit in one record, so a sound and its description can't get out of step.
struct Entry {
    Wave (*make)();
    const char* description;
};

// The position in the list is the effect number, so entries must not be reordered; Make also
// singles out 28 and 29 by number. COUNT has to match the entries listed: a larger value would
// leave null builders at the end.
const std::array<Entry, COUNT>& Table() {
    static const std::array<Entry, COUNT> table = {{
        {Chime, "bright bell chime: a block is cleared"},
        {Landing, "soft low thud: the piece lands"},
        {Blip, "two-note blip"},
        {StartJingle, "rising four-note start jingle"},
        {Vortex, "swirling, speeding-up sweep"},
        {RowAway, "upward whoosh with a sparkle"},
        {RowAdded, "grinding rise ending in a thud"},
        {MilkShake, "rattling shaker with a wobbling tone"},
        {Pop, "bubble pop"},
        {Buzz, "low buzzer"},
        {Mirror, "backwards bell swell, then an echoing strike"},
        {SmallBomb, "short explosion"},
        {MaxiBomb, "long, deep explosion with debris"},
        {LunarGravity, "floating tone drifting down, echoing"},
        {GravityBack, "two-note settle back to normal"},
        {MarsGravity, "heavy falling drone"},
        {Lsd, "wobbling FM warble"},
        {LsdEnds, "warble settling to a pure tone"},
        {CrazyBlocks, "random chattering blips"},
        {PowersGone, "five falling power-down blips"},
        {Rain, "rain whoosh with drops"},
        {ColorGone, "dissolving falling sparkles"},
        {RandomStart, "dice rattle and a lift"},
        {FourRowsAdded, "four heavy grinding steps up"},
        {FourRowsRemoved, "four rising swishes with chimes"},
        {Xtasy, "shimmering major arpeggio"},
        {Meteor, "falling whistle and impact"},
        {ComboFanfare, "rising brass fanfare"},
        {FastDropClick, "short click"},
        {RotateTick, "wooden tick"},
        {GameOver, "sad drooping four-note fall"},
    }};
    return table;
}

}  // namespace

// An unknown number gives an empty wave. Normalising comes first so that the RMS is measured at a
// known peak. The loudness step only turns down, which keeps the peak at or below the chosen one.
// Finish runs last and can only trim or fade, so it doesn't raise the level again.
Wave Make(int number) {
    if (number < 0 || number >= COUNT)
        return {};
    Wave w = Table()[static_cast<size_t>(number)].make();
    // Peaks at -1 dB, but dense sounds (buzz, drones, grinding) are held back to a common
    // loudness so that they do not drown the chimes; quick ticks sit a little lower still
    // so that a burst of them stays clean in the mix.
    const double peak = (number == 28 || number == 29) ? 0.7 : 0.89;
    Normalize(w, peak);
    const double rms = Rms(w);
    if (rms > MAX_RMS)
        Scale(w, MAX_RMS / rms);
    Finish(w, RATE);
    return w;
}

// Returns a pointer to a string literal, so the caller must not free it; an unknown number gives
// an empty string instead of null.
const char* Describe(int number) {
    if (number < 0 || number >= COUNT)
        return "";
    return Table()[static_cast<size_t>(number)].description;
}

}  // namespace effects
