#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "CModuleStream.h"
#include "CRandom.h"
#include "CSoundPlayer.h"
#include "SoundTestFiles.h"
#include "XmModule.h"

namespace {

// The smallest module libopenmpt accepts: one empty pattern, no instruments.
void WriteModule(const CTempFolder& folder, const std::string& name) {
    xm::Module m;
    m.name = name;
    m.channels = 2;
    m.orders = {0};
    m.patterns.emplace_back(16, 2);
    ASSERT_TRUE(xm::Write(folder.File(name), m));
}

class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
        for (int i : {0, 1, 28, 30}) media.WriteTone("fx" + std::to_string(i) + ".wav");
    }
    CTempFolder media;
    CRandom random{1234};
};

TEST_F(SoundPlayerTest, EachSampleKeepsToItsPlaybackLimit) {
    struct Case {
        int sample, requests, sounding;
    };
    const Case cases[] = {{28, 3, 1}, {30, 4, 1}, {1, 20, 15}, {0, 2, 2}};
    CSoundPlayer player(media.path, random);
    ASSERT_TRUE(player.AudioOpen());
    for (const Case& c : cases) {
        for (int i = 0; i < c.requests; ++i) player.Play(ISoundSink::PLAY_SAMPLE, c.sample);
        EXPECT_EQ(player.PlayingCount(c.sample), c.sounding) << "sample " << c.sample;
    }
}

TEST_F(SoundPlayerTest, IgnoresNumbersOutsideTheTableAndUnknownKinds) {
    CSoundPlayer player(media.path, random);
    for (int number : {-1, 31, INT_MAX, INT_MIN}) player.Play(ISoundSink::PLAY_SAMPLE, number);
    for (int kind : {0, 4, -1, INT_MAX}) player.Play(kind, 1);
    for (int i = 0; i < CSoundPlayer::SAMPLE_COUNT; ++i) EXPECT_EQ(player.PlayingCount(i), 0);
    EXPECT_EQ(player.MusicName(), "");
}

TEST_F(SoundPlayerTest, MissingOrBrokenEffectFilesPlayNothing) {
    media.Write("fx6.wav", "RIFF\x10\0\0\0WAVEjunk");
    CSoundPlayer player(media.path, random);
    EXPECT_FALSE(player.SampleLoaded(5));  // no file
    EXPECT_FALSE(player.SampleLoaded(6));  // not a sound
    player.Play(ISoundSink::PLAY_SAMPLE, 5);
    player.Play(ISoundSink::PLAY_SAMPLE, 6);
    player.Play(ISoundSink::PLAY_SAMPLE, 1);
    EXPECT_EQ(player.PlayingCount(5), 0);
    EXPECT_EQ(player.PlayingCount(6), 0);
    EXPECT_EQ(player.PlayingCount(1), 1);
}

TEST_F(SoundPlayerTest, WithoutAnAudioDeviceEveryRequestIsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    WriteModule(media, "a.xm");
    CSoundPlayer player(media.path, random);
    EXPECT_FALSE(player.AudioOpen());
    player.Play(ISoundSink::PLAY_SAMPLE, 1);
    player.Play(ISoundSink::START_MUSIC, 0);
    EXPECT_EQ(player.PlayingCount(1), 0);
    EXPECT_FALSE(player.MusicPlaying());
    player.Play(ISoundSink::STOP_MUSIC, 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(SoundPlayerTest, RestartsAlternateBetweenTwoPiecesAndStopEndsTheMusic) {
    WriteModule(media, "a.xm");
    WriteModule(media, "b.mo3");
    CSoundPlayer player(media.path, random);
    std::string previous;
    for (int i = 0; i < 12; ++i) {
        player.Play(ISoundSink::START_MUSIC, 0);
        const std::string now = player.MusicName();
        EXPECT_TRUE(now == "a.xm" || now == "b.mo3") << now;
        EXPECT_NE(now, previous);
        EXPECT_TRUE(player.MusicPlaying());
        previous = now;
    }
    player.Play(ISoundSink::STOP_MUSIC, 0);
    EXPECT_FALSE(player.MusicPlaying());
    player.Play(ISoundSink::STOP_MUSIC, 0);  // stopping twice is harmless
    player.Play(ISoundSink::START_MUSIC, 0);
    EXPECT_TRUE(player.MusicPlaying());
}

TEST_F(SoundPlayerTest, OnePieceIsPlayedAgainAtEveryRestart) {
    WriteModule(media, "only.xm");
    CSoundPlayer player(media.path, random);
    for (int i = 0; i < 3; ++i) {
        player.Play(ISoundSink::START_MUSIC, 0);
        EXPECT_EQ(player.MusicName(), "only.xm");
        EXPECT_TRUE(player.MusicPlaying());
    }
}

TEST_F(SoundPlayerTest, NoReadableModuleMeansNoMusic) {
    CSoundPlayer player(media.path, random);
    player.Play(ISoundSink::START_MUSIC, 0);
    EXPECT_EQ(player.MusicName(), "noname");
    EXPECT_FALSE(player.MusicPlaying());

    media.Write("broken.xm", "Extended Module: but nothing after it");
    player.Play(ISoundSink::START_MUSIC, 0);
    EXPECT_EQ(player.MusicName(), "broken.xm");
    EXPECT_FALSE(player.MusicPlaying());
}

TEST_F(SoundPlayerTest, RequestsFromSeveralThreadsAtOnce) {
    WriteModule(media, "a.xm");
    WriteModule(media, "b.xm");
    CSoundPlayer player(media.path, random);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&player, t] {
            for (int i = 0; i < 200; ++i) {
                player.Play(ISoundSink::PLAY_SAMPLE, (i + t) % 2 ? 1 : 28);
                if (t == 0 && i % 20 == 0)
                    player.Play(ISoundSink::START_MUSIC, 0);
                if (t == 1 && i % 30 == 0)
                    player.Play(ISoundSink::STOP_MUSIC, 0);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(player.PlayingCount(1), 15);
    EXPECT_EQ(player.PlayingCount(28), 1);
}

// Listens to what the mixer sends to the device: the loudest sample over the next few
// mixer periods, however slowly the machine runs them.
class CMixListener {
public:
    CMixListener() { Mix_SetPostMix(&CMixListener::Hear, this); }
    ~CMixListener() { Mix_SetPostMix(nullptr, nullptr); }
    double PeakOver(int periods) {
        peak = 0;
        const int until = heard + periods;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (heard < until && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return peak / 32768.0;
    }

private:
    static void Hear(void* self, Uint8* stream, int length) {
        auto* listener = static_cast<CMixListener*>(self);
        const auto* s = reinterpret_cast<const int16_t*>(stream);
        for (int i = 0; i < length / 2; ++i)
            listener->peak = std::max(listener->peak.load(), std::abs(static_cast<int>(s[i])));
        ++listener->heard;
    }
    std::atomic<int> peak{0};
    std::atomic<int> heard{0};
};

TEST_F(SoundPlayerTest, EffectsAndMusicReachTheMixAtTheirLevels) {
    // a music piece of one loud held square note
    xm::Module m;
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(64, 1);
    m.patterns[0].At(0, 0).note = xm::NoteNumber(4, 0);
    m.patterns[0].At(0, 0).instrument = 1;
    xm::Instrument square;
    square.sample.resize(128);
    for (size_t i = 0; i < 128; ++i) square.sample[i] = i < 64 ? 16000 : -16000;
    square.loopLength = 128;
    m.instruments = {square};
    ASSERT_TRUE(xm::Write(media.File("square.xm"), m));

    CSoundPlayer player(media.path, random);
    CMixListener mix;
    EXPECT_EQ(mix.PeakOver(6), 0.0);

    player.Play(ISoundSink::PLAY_SAMPLE, 1);  // a 0.3 tone at a quarter of full volume
    EXPECT_NEAR(mix.PeakOver(6), 0.3 * 0.25, 0.01);
    Mix_HaltChannel(-1);

    // music plays at 30 of 100 of what the module gives
    std::vector<int16_t> direct(44100);
    CModuleStream::Load(media.File("square.xm"))
        ->Render(direct.data(), direct.size() / 2, 44100, 1.0f);
    int fullPeak = 0;
    for (int16_t v : direct) fullPeak = std::max(fullPeak, std::abs(static_cast<int>(v)));
    ASSERT_GT(fullPeak, 1000);
    player.Play(ISoundSink::START_MUSIC, 0);
    EXPECT_NEAR(mix.PeakOver(12), 0.3 * fullPeak / 32768.0, 0.005);
    player.Play(ISoundSink::STOP_MUSIC, 0);
    EXPECT_EQ(mix.PeakOver(6), 0.0);
}

}  // namespace
