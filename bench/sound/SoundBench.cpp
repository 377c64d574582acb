// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player as the game runs it, on SDL's dummy audio driver (which keeps a sound
// card's pace): the process's share of one core in silence, with an effect every quarter
// second, with the music, and with both; then the loudness of the shipped music and effects
// at the game's default levels (EBU R 128, libebur128), with their peaks.
//   bench_sound [seconds per case, 4 by default]
#include <SDL.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

#include "CModuleStream.h"
#include "FileReading.h"
#include "Loudness.h"
#include "CRandom.h"
#include "CSoundPlayer.h"

namespace {

const std::string MEDIA = std::string(MIVARA_RUNTIME_DIR) + "/media";

// CPU time summed over every thread of the process, so work done on an audio thread counts as
// well, while time spent asleep adds nothing.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The share of one core (per cent) the process took over `seconds` while `tick` ran every
// quarter second.
double Share(double seconds, const std::function<void(int)>& tick) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessSeconds();
    // The clock is checked only before a tick, so the last pass can overrun by a quarter second or
    // more. The share stays right because the wall time is taken afresh after the loop.
    for (int i = 0; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds); ++i) {
        tick(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * (ProcessSeconds() - cpu) / wall;
}

// Returns interleaved stereo floats, or an empty vector when the file can't be loaded or isn't
// 16-bit little-endian at the player's rate; nothing is resampled.
std::vector<float> LoadEffect(int number, float gain) {
    std::vector<float> out;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    const std::string path = MEDIA + "/fx" + std::to_string(number) + ".wav";
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length))
        return out;
    if (spec.format == AUDIO_S16LSB && spec.freq == CSoundPlayer::SAMPLE_RATE) {
        const auto* s = reinterpret_cast<const int16_t*>(data);
        // The length is in bytes at two a sample: 8000 bytes hold 2000 stereo frames or 4000 mono
        // ones.
        const size_t n = length / 2 / spec.channels;
        // Each frame gives two floats: stereo keeps left and right, while any other channel count
        // has its first channel written twice. With a gain of 0.5, a sample of -16384 becomes
        // -0.25.
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                out.push_back(gain * s[i * spec.channels + (spec.channels == 2 ? c : 0)] / 32768.0f);
    }
    SDL_FreeWAV(data);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    // The final 0 keeps a driver already set in the environment. This has to come before the
    // player opens its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A fixed seed, so that the generator starts from the same state in each run.
    CRandom random{7};
    {
        // The inner block ends the player's life before the renderings below are timed, since
        // their figures come from the same process-wide CPU clock.
        CSoundPlayer player(MEDIA, random);
        if (!player.AudioOpen()) {
            std::fprintf(stderr, "bench_sound: no audio device\n");
            return 1;
        }
        // Keeps the cost of starting up out of the first silent figure.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double silent = Share(seconds, [](int) {});
        // The default 4 s gives about 16 ticks, so effects 0 to 15 are played; reaching number 24
        // takes over 6 s.
        const double effects = Share(seconds, [&](int i) { player.Play(ISoundSink::PLAY_SAMPLE, i % 25); });
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the last effects fade out
        player.Play(ISoundSink::START_MUSIC, 0);
        const double music = Share(seconds, [](int) {});
        const double both = Share(seconds, [&](int i) { player.Play(ISoundSink::PLAY_SAMPLE, i % 25); });
        player.Play(ISoundSink::STOP_MUSIC, 0);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Set beside the first silent figure, this shows whether playing leaves any lasting cost
        // behind.
        const double after = Share(seconds, [](int) {});
        std::printf("sound player, share of one core: silent %.2f %%, effects %.2f %%, music %.2f %%, "
                    "music and effects %.2f %%, silent again %.2f %%\n",
                    silent, effects, music, both, after);
        std::printf("limiter's deepest gain: %.3f\n", player.DeepestLimiterGain());
    }

    const SoundLevels levels;
    for (const char* piece : {"moonlit-cascade.xm", "sunlit-stack.xm"}) {
        auto stream = CModuleStream::Load(MEDIA + "/" + piece);
        if (!stream)
            continue;
        // one time through the piece
        const double seconds = std::min(stream->DurationSeconds(), 300.0);
        // The frame count is cut to a whole number before doubling, so the buffer always holds
        // complete left and right pairs.
        std::vector<float> pcm(static_cast<size_t>(CSoundPlayer::SAMPLE_RATE * seconds) * 2);
        const double start = ProcessSeconds();
        stream->Render(pcm.data(), pcm.size() / 2, CSoundPlayer::SAMPLE_RATE, CSoundPlayer::MusicGain(levels));
        const double took = ProcessSeconds() - start;
        const Loudness l = Loudness::Of(pcm, CSoundPlayer::SAMPLE_RATE);
        // Full scale is 0 dBFS, so a peak of 0.5 prints as -6.0 and one above 1 as positive.
        std::printf("%-20s integrated %6.1f LUFS, momentary max %6.1f LUFS, peak %.3f (%.1f dBFS); "
                    "rendering %.0f s took %.0f ms (%.2f %% of a core)\n",
                    piece, l.integrated, l.momentaryMax, l.peak, 20 * std::log10(l.peak), seconds,
                    took * 1000, took / seconds * 100);
    }
    // What each interpolation costs and how far it strays from libopenmpt's best (its
    // default 8-tap filter), in dB under the music itself.
    for (const char* piece : {"moonlit-cascade.xm", "sunlit-stack.xm"}) {
        const auto data = ReadFileUpTo(MEDIA + "/" + piece, MAX_MUSIC_FILE_BYTES);
        if (!data)
            continue;
        std::vector<float> best;
        // The 8-tap filter must stay first: its output becomes the reference for the others.
        for (int taps : {8, 4, 2, 1}) {
            // A new module for each filter starts the piece from the beginning, so the buffers
            // line up sample by sample.
            openmpt::module module(*data);
            module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, taps);
            std::vector<float> pcm(static_cast<size_t>(CSoundPlayer::SAMPLE_RATE) * 2 * 30);
            const double start = ProcessSeconds();
            // Counts frames, hence the doubled offset into the floats; the last read is cut to
            // what remains. If a piece ends early, the rest of the buffer stays zero.
            for (size_t at = 0; at < pcm.size() / 2; at += 1024)
                module.read_interleaved_stereo(CSoundPlayer::SAMPLE_RATE, std::min<size_t>(1024, pcm.size() / 2 - at),
                                               pcm.data() + at * 2);
            const double took = ProcessSeconds() - start;
            if (best.empty())
                best = pcm;
            // Sums of squares, so their ratio is one of energy: an error a thousandth of the
            // signal gives 30 dB. The reference pass compares with its own copy, has no error and
            // prints "inf" instead of dividing by zero.
            double signal = 0, error = 0;
            for (size_t i = 0; i < pcm.size(); ++i) {
                signal += static_cast<double>(best[i]) * best[i];
                error += static_cast<double>(pcm[i] - best[i]) * (pcm[i] - best[i]);
            }
            std::printf("%-20s %d-tap interpolation: %.2f %% of a core, error %s dB under the music\n", piece,
                        taps, took / 30 * 100,
                        error > 0 ? std::to_string(static_cast<int>(10 * std::log10(signal / error))).c_str() : "inf");
        }
    }
    std::vector<double> momentary;
    for (int i = 0; i < SoundSample::COUNT; ++i) {
        // An effect that gives no samples is left out, so the summary covers just those measured.
        const std::vector<float> fx = LoadEffect(i, CSoundPlayer::EffectGain(levels));
        if (fx.empty())
            continue;
        const Loudness l = Loudness::Of(fx, CSoundPlayer::SAMPLE_RATE);
        momentary.push_back(l.momentaryMax);
        std::printf("fx%-2d momentary max %6.1f LUFS, peak %.3f\n", i, l.momentaryMax, l.peak);
    }
    // The median, lowest and highest are read by position, which needs sorted values. With an even
    // count the upper middle one is taken: the third of four.
    std::sort(momentary.begin(), momentary.end());
    if (!momentary.empty())
        std::printf("effects' momentary max: median %.1f LUFS, from %.1f to %.1f\n",
                    momentary[momentary.size() / 2], momentary.front(), momentary.back());
    return 0;
}
