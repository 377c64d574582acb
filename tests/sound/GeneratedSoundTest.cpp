#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CModuleStream.h"
#include "FileReading.h"
#include "CMusicPicker.h"
#include "CSoundPlayer.h"
#include "Loudness.h"

namespace {

const std::string MEDIA = std::string(MIVARA_RUNTIME_DIR) + "/media";

struct Pcm {
    std::vector<int16_t> samples;
    int rate = 0;
    int channels = 0;
    double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

// Read with SDL's own WAV reader, not ours: the files must satisfy the library that plays them.
Pcm LoadEffect(int number) {
    Pcm pcm;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    const std::string path = MEDIA + "/fx" + std::to_string(number) + ".wav";
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length))
        return pcm;
    if (spec.format == AUDIO_S16LSB) {
        pcm.samples.assign(reinterpret_cast<int16_t*>(data),
                           reinterpret_cast<int16_t*>(data) + length / 2);
        pcm.rate = spec.freq;
        pcm.channels = spec.channels;
    }
    SDL_FreeWAV(data);
    return pcm;
}

double Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak / 32768.0;
}

double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size())) / 32768.0;
}

// Centre of mass of the spectrum (Hz), from a plain DFT over the first quarter second.
double SpectralCentroid(const Pcm& pcm) {
    const size_t n = std::min<size_t>(pcm.samples.size(), static_cast<size_t>(pcm.rate / 4));
    double weighted = 0, total = 0;
    for (int bin = 1; bin < 400; ++bin) {
        const double f = bin * 25.0;  // 25 Hz steps up to 10 kHz
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            const double a = 2 * M_PI * f * static_cast<double>(i) / pcm.rate;
            re += pcm.samples[i] * std::cos(a);
            im += pcm.samples[i] * std::sin(a);
        }
        const double magnitude = std::sqrt(re * re + im * im);
        weighted += f * magnitude;
        total += magnitude;
    }
    return total > 0 ? weighted / total : 0;
}

TEST(GeneratedEffects, EveryEffectIsAudibleUnclippedAndDistinct) {
    std::set<std::vector<int16_t>> seen;
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE("fx" + std::to_string(i));
        const Pcm pcm = LoadEffect(i);
        ASSERT_EQ(pcm.rate, 44100);
        ASSERT_EQ(pcm.channels, 1);
        EXPECT_GE(pcm.Seconds(), 0.02);
        EXPECT_LE(pcm.Seconds(), 4.0);
        EXPECT_GT(Peak(pcm.samples), 0.3);
        EXPECT_LT(Peak(pcm.samples), 0.95);
        EXPECT_GT(Rms(pcm.samples), 0.03);
        EXPECT_LT(Rms(pcm.samples), 0.3);
        EXPECT_TRUE(seen.insert(pcm.samples).second) << "same sound as an earlier effect";
    }
}

// A sound whose mean sits off zero pushes the whole mix to one side while it plays and thumps
// where it starts and stops.
TEST(GeneratedEffects, NoneCarriesADcOffset) {
    for (int i = 0; i < 31; ++i) {
        const Pcm pcm = LoadEffect(i);
        ASSERT_FALSE(pcm.samples.empty()) << "fx" << i;
        double sum = 0;
        for (int16_t v : pcm.samples) sum += v;
        EXPECT_LT(std::fabs(sum / static_cast<double>(pcm.samples.size()) / 32768.0), 0.01)
            << "fx" << i;
    }
}

TEST(GeneratedEffects, EachSoundsLikeItsEvent) {
    const Pcm chime = LoadEffect(0), thud = LoadEffect(1), bomb = LoadEffect(12);
    const Pcm click = LoadEffect(28), tick = LoadEffect(29), gameOver = LoadEffect(30);
    EXPECT_LT(SpectralCentroid(thud), 500);    // a landing is low and soft
    EXPECT_GT(SpectralCentroid(chime), 1500);  // a clear is bright
    EXPECT_LT(SpectralCentroid(bomb), 1500);   // explosions are dark and heavy
    EXPECT_LT(SpectralCentroid(LoadEffect(11)), 1500);
    EXPECT_LT(click.Seconds(), 0.1);  // the keys answer at once and briefly
    EXPECT_LT(tick.Seconds(), 0.1);
    EXPECT_GT(gameOver.Seconds(), 1.5);                   // the end takes its time
    EXPECT_GT(bomb.Seconds(), LoadEffect(11).Seconds());  // the maxi bomb outlasts the small one
}

TEST(GeneratedMusic, EveryShippedPieceLoadsLoopsAndStaysInRange) {
    const std::vector<std::string> pieces = CMusicPicker::ListModuleFiles(MEDIA);
    ASSERT_GE(pieces.size(), 2u);
    for (const std::string& name : pieces) {
        SCOPED_TRACE(name);
        std::unique_ptr<CModuleStream> music = CModuleStream::Load(MEDIA + "/" + name);
        ASSERT_TRUE(music);
        EXPECT_GT(music->DurationSeconds(), 60.0);
        // Render past the end of the piece: it must come round again, never fall silent,
        // never clip.
        const size_t second = 44100;
        std::vector<float> rendered(second * 2 * 5);
        std::vector<int16_t> block(rendered.size());
        const int blocks = static_cast<int>(music->DurationSeconds() / 5) + 3;
        for (int b = 0; b < blocks; ++b) {
            music->Render(rendered.data(), second * 5, 44100, 1.0f);
            for (size_t i = 0; i < rendered.size(); ++i)
                block[i] = static_cast<int16_t>(
                    std::lround(std::clamp(rendered[i], -1.0f, 1.0f) * 32767.0f));
            SCOPED_TRACE("at " + std::to_string(b * 5) + " s");
            EXPECT_GT(Rms(block), 0.01);
            EXPECT_LT(Peak(block), 0.95);
        }
    }
}

// At the game's own levels and the player's full ones, each piece sounds at about -16 LUFS
// (integrated over once through) without reaching the limiter, and a typical effect's
// loudest moment matches the music.
TEST(GeneratedSound, MusicAndEffectsAreLoudEnoughAndMatched) {
    constexpr double TARGET = -16.0;
    const SoundLevels full;
    for (const std::string& name : CMusicPicker::ListModuleFiles(MEDIA)) {
        SCOPED_TRACE(name);
        std::unique_ptr<CModuleStream> music = CModuleStream::Load(MEDIA + "/" + name);
        ASSERT_TRUE(music);
        std::vector<float> once(static_cast<size_t>(music->DurationSeconds() * 44100) * 2);
        music->Render(once.data(), once.size() / 2, 44100, CSoundPlayer::MusicGain(full));
        const Loudness l = Loudness::Of(once, 44100);
        EXPECT_NEAR(l.integrated, TARGET, 1.0);
        EXPECT_LT(l.peak, CLimiter::DEFAULT_CEILING);
    }
    std::vector<double> loudest;
    for (int i = 0; i < 31; ++i) {
        const Pcm pcm = LoadEffect(i);
        std::vector<float> stereo;
        for (int16_t v : pcm.samples)
            stereo.insert(stereo.end(), 2, v / 32768.0f * CSoundPlayer::EffectGain(full));
        loudest.push_back(Loudness::Of(stereo, pcm.rate).momentaryMax);
    }
    std::sort(loudest.begin(), loudest.end());
    EXPECT_NEAR(loudest[loudest.size() / 2], TARGET, 2.0);
}

TEST(GeneratedMusic, AModuleLargerThanAnyRealOneIsNoMusic) {
    const std::vector<std::string> pieces = CMusicPicker::ListModuleFiles(MEDIA);
    ASSERT_FALSE(pieces.empty());
    char folder[] = "/tmp/mivara-music-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string padded = std::string(folder) + "/padded.it";
    std::filesystem::copy_file(MEDIA + "/" + pieces[0], padded);
    // The same piece with room to spare still plays; padded past the limit (a hole in the
    // file, no disk space) it is not read at all.
    std::filesystem::resize_file(padded, 1u << 20);
    EXPECT_TRUE(CModuleStream::Load(padded));
    std::filesystem::resize_file(padded, MAX_MUSIC_FILE_BYTES + 1);
    EXPECT_FALSE(CModuleStream::Load(padded));
    std::filesystem::remove_all(folder);
}

}  // namespace
