/*
 * Runs the sound player against SDL's dummy and disk audio drivers and checks which requests
 * sound, which music piece is chosen and how loud both come out. The fixture first makes a media
 * folder with a few effect tones; a test adds module files as it needs them, builds a player on
 * that folder and sends it requests through Play. Results are read back as playback counts, music
 * names and positions, or, in the level test, from the samples the disk driver wrote. Requests
 * close together in time are treated differently from spaced ones, so pauses between calls are
 * part of what is tested.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

#include "CModuleStream.h"
#include "CRandom.h"
#include "CSoundPlayer.h"
#include "DiskCapture.h"
#include "SoundTestFiles.h"
#include "XmModule.h"

namespace {

// The smallest module libopenmpt accepts: one empty pattern, no instruments.
void WriteModule(const CTempFolder& folder, const std::string& name) {
    xm::Module m;
    m.name = name;
    m.channels = 2;
    m.orders = {0};
    // The second number matches m.channels, and order 0 refers to this single pattern.
    m.patterns.emplace_back(16, 2);
    // A failed ASSERT leaves only this helper, which has to return void for it; the calling test
    // records the failure and goes on.
    ASSERT_TRUE(xm::Write(folder.File(name), m));
}

class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest() {
        // The last argument 0 keeps a driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
        // Only these four effects have files. The tones last three seconds, so one just started is
        // still counted when a test looks.
        for (int i : {0, 1, 28, 30}) media.WriteTone("fx" + std::to_string(i) + ".wav");
    }
    // Players are locals of the test bodies, so they are gone before this folder is removed.
    CTempFolder media;
    CRandom random{1234};
};

TEST_F(SoundPlayerTest, EachSampleKeepsToItsPlaybackLimit) {
    struct Case {
        int sample, requests;
        bool together;  // all in one moment, or each after the last one started
        int sounding;
    };
    // One player serves all cases, so earlier playbacks still sound in later ones. Sample 0 first
    // gets two spaced requests and counts 2; the fifteen that follow in one moment add a single
    // playback, which makes 3.
    const Case cases[] = {{28, 3, false, 1},
                          {30, 4, false, 1},
                          {1, 7, false, CSoundPlayer::MAX_PLAYBACKS},
                          {0, 2, false, 2},
                          {0, 15, true, 3}};  // a line's blocks start one chime together
    CSoundPlayer player(media.path, random);
    ASSERT_TRUE(player.AudioOpen());
    for (const Case& c : cases) {
        for (int i = 0; i < c.requests; ++i) {
            player.Play(ISoundSink::PLAY_SAMPLE, c.sample);
            // Five milliseconds beyond the limit, so that the next request falls in a new moment.
            if (!c.together)
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(CSoundPlayer::SAME_MOMENT_MS + 5));
        }
        if (c.together)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(CSoundPlayer::SAME_MOMENT_MS + 5));
        EXPECT_EQ(player.PlayingCount(c.sample), c.sounding) << "sample " << c.sample;
    }
}

TEST_F(SoundPlayerTest, IgnoresNumbersOutsideTheTableAndUnknownKinds) {
    CSoundPlayer player(media.path, random);
    // The extreme values also catch a range check that does arithmetic on the number before
    // comparing it.
    for (int number : {-1, 31, INT_MAX, INT_MIN}) player.Play(ISoundSink::PLAY_SAMPLE, number);
    // The number is 1, which has a file, so a kind mistaken for a sample request would show up in
    // the counts.
    for (int kind : {0, 4, -1, INT_MAX}) player.Play(kind, 1);
    for (int i = 0; i < SoundSample::COUNT; ++i) EXPECT_EQ(player.PlayingCount(i), 0);
    EXPECT_EQ(player.MusicName(), "");
}

TEST_F(SoundPlayerTest, MissingOrBrokenEffectFilesPlayNothing) {
    // Must be on disk before the player is built, because SampleLoaded is asked right after
    // construction.
    media.Write("fx6.wav", "RIFF\x10\0\0\0WAVEjunk");
    CSoundPlayer player(media.path, random);
    EXPECT_FALSE(player.SampleLoaded(5));  // no file
    EXPECT_FALSE(player.SampleLoaded(6));  // not a sound
    player.Play(ISoundSink::PLAY_SAMPLE, 5);
    player.Play(ISoundSink::PLAY_SAMPLE, 6);
    // A sample with a good file still has to play after two requests that could not.
    player.Play(ISoundSink::PLAY_SAMPLE, 1);
    EXPECT_EQ(player.PlayingCount(5), 0);
    EXPECT_EQ(player.PlayingCount(6), 0);
    EXPECT_EQ(player.PlayingCount(1), 1);
}

TEST_F(SoundPlayerTest, WithoutAnAudioDeviceEveryRequestIsSilent) {
    // The 1 overwrites the value the fixture has just put there.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // With a piece present, the missing music can only come from the missing device, not from an
    // empty folder.
    WriteModule(media, "a.xm");
    CSoundPlayer player(media.path, random);
    EXPECT_FALSE(player.AudioOpen());
    player.Play(ISoundSink::PLAY_SAMPLE, 1);
    player.Play(ISoundSink::START_MUSIC, 0);
    EXPECT_EQ(player.PlayingCount(1), 0);
    EXPECT_FALSE(player.MusicPlaying());
    player.Play(ISoundSink::STOP_MUSIC, 0);
    // The environment belongs to the whole process and the fixture does not overwrite it, so
    // without this line later tests in the same run would find no device.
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
        // With two pieces, never repeating the last one means strict alternation. The first round
        // passes with either name.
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
    // The rule against repeating a piece has to give way when there is no other one to choose.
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

    // Written after the player exists, so the next start has to look into the folder again. The
    // piece gets chosen and named, but it cannot be loaded.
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
                // Even threads begin with sample 28 and odd ones with 1, then each alternates.
                // Thread 0 starts the music ten times while thread 1 stops it seven times; which
                // comes last is open, so the music state is not checked.
                player.Play(ISoundSink::PLAY_SAMPLE, (i + t) % 2 ? 1 : 28);
                if (t == 0 && i % 20 == 0)
                    player.Play(ISoundSink::START_MUSIC, 0);
                if (t == 1 && i % 30 == 0)
                    player.Play(ISoundSink::STOP_MUSIC, 0);
            }
        });
    }
    // The threads hold a reference to the player, so they must end before it does, and before the
    // counts are read.
    for (std::thread& t : threads) t.join();
    // How many requests for sample 1 fall into one moment depends on scheduling, so only its
    // bounds are fixed. Sample 28 ends at 1 in any order.
    EXPECT_GE(player.PlayingCount(1), 1);
    EXPECT_LE(player.PlayingCount(1), CSoundPlayer::MAX_PLAYBACKS);
    EXPECT_EQ(player.PlayingCount(28), 1);
}

// A music piece of one loud held square note.
void WriteSquareModule(const CTempFolder& folder, const std::string& name) {
    xm::Module m;
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(64, 1);
    m.patterns[0].At(0, 0).note = xm::NoteNumber(4, 0);
    m.patterns[0].At(0, 0).instrument = 1;
    xm::Instrument square;
    // One period of the wave: 64 samples high, 64 low.
    square.sample.resize(128);
    // quiet enough that the game's music level leaves it under the limiter's ceiling
    for (size_t i = 0; i < 128; ++i) square.sample[i] = i < 64 ? 2000 : -2000;
    // The loop covers the whole period, so the note holds instead of ending after 128 samples.
    square.loopLength = 128;
    m.instruments = {square};
    ASSERT_TRUE(xm::Write(folder.File(name), m));
}

float ModulePeak(const std::string& path) {
    // 44100 floats are 22050 stereo frames, half a second at this rate. The peak is the level
    // before MusicGain is applied.
    std::vector<float> direct(44100);
    CModuleStream::Load(path)->Render(direct.data(), direct.size() / 2, 44100, 1.0f);
    float peak = 0;
    for (float v : direct) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Through the real device path: what reaches the disk audio driver's file, step by step.
TEST_F(SoundPlayerTest, EffectsAndMusicReachTheMixAtTheirLevels) {
    WriteSquareModule(media, "square.xm");
    const float fullMusic = ModulePeak(media.File("square.xm"));
    // Near zero, the music steps would pass within the tolerance without proving anything.
    ASSERT_GT(fullMusic, 0.01f);
    const SoundLevels full;
    // Above the ceiling the limiter would lower the music and the expected peaks would not hold.
    ASSERT_LT(fullMusic * CSoundPlayer::MusicGain(full), CLimiter::DEFAULT_CEILING);

    struct Step {
        const char* what;
        std::function<void(CSoundPlayer&)> act;
        float peak;
    };
    const float tone = 0.3f * CSoundPlayer::EffectGain(full);  // the test tone at the game's level
    // The steps share one player and build on each other: the effect started in the second is what
    // sounds at half level in the third, and switching effects off ends it for good.
    const Step steps[] = {
        {"silence", [](CSoundPlayer&) {}, 0.0f},
        {"an effect", [](CSoundPlayer& p) { p.Play(ISoundSink::PLAY_SAMPLE, 1); }, tone},
        {"effects at half",
         [](CSoundPlayer& p) {
             // Music level, effects level, effects on or off.
             p.SetLevels({100, 50, true});
         },
         tone / 2},
        {"effects off",
         [](CSoundPlayer& p) {
             p.SetLevels({100, 50, false});
         },
         0.0f},
        {"a request while off", [](CSoundPlayer& p) { p.Play(ISoundSink::PLAY_SAMPLE, 0); }, 0.0f},
        {"effects back, nothing left sounding", [](CSoundPlayer& p) { p.SetLevels({}); }, 0.0f},
        {"music at the game's level", [](CSoundPlayer& p) { p.Play(ISoundSink::START_MUSIC, 0); },
         CSoundPlayer::MusicGain(full) * fullMusic},
        {"music at half",
         [](CSoundPlayer& p) {
             // The expected peak asks MusicGain for these levels instead of halving the full one.
             p.SetLevels({50, 100, true});
         },
         CSoundPlayer::MusicGain({50, 100, true}) * fullMusic},
        {"music stopped", [](CSoundPlayer& p) { p.Play(ISoundSink::STOP_MUSIC, 0); }, 0.0f},
    };
    // Mixer periods of 1024 frames: a step is heard from the second period after the one
    // being written when it was taken, at the latest. Positions are the file's, which keeps
    // the clock whether the device mixes or rests.
    constexpr uint64_t PERIOD = 1024, SETTLE = 2 * PERIOD, LISTEN = 4 * PERIOD, STEP = 8 * PERIOD;
    // marks[i] is the file position just before step i acts. Listening runs from 2048 to 6144
    // frames after it, which leaves 2048 spare before the next step at 8192.
    std::vector<uint64_t> marks;
    std::vector<bool> resting;
    CDiskCapture capture(media.File("mix.raw"));
    {
        CSoundPlayer player(media.path, random);
        ASSERT_TRUE(player.AudioOpen());
        ASSERT_TRUE(capture.WaitWritten(0, PERIOD));
        for (const Step& step : steps) {
            marks.push_back(capture.WrittenFrames());
            step.act(player);
            ASSERT_TRUE(capture.WaitWritten(marks.back(), STEP));
            // Taken before the next step changes the state again.
            resting.push_back(player.Resting());
        }
    }
    // The player is destroyed by now, so nothing is being added to the file.
    const std::vector<float> mix = capture.Read();
    for (size_t i = 0; i < marks.size(); ++i) {
        const uint64_t from = marks[i] + SETTLE;
        EXPECT_NEAR(CDiskCapture::Peak(mix, from, from + LISTEN), steps[i].peak, 0.004f)
            << steps[i].what;
        // nothing sounding, nothing mixed; anything sounding keeps the device awake
        EXPECT_EQ(resting[i], steps[i].peak == 0.0f) << steps[i].what;
    }
}

TEST_F(SoundPlayerTest, MusicAtLevelZeroIsNotDecodedAndGoesOnWhenRaised) {
    WriteSquareModule(media, "square.xm");
    CSoundPlayer player(media.path, random, {0, 100, true});
    player.Play(ISoundSink::START_MUSIC, 0);
    ASSERT_TRUE(player.MusicPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(player.MusicPosition(), 0.0);

    player.SetLevels({40, 100, true});
    // The deadline turns a position that never moves into a failed check instead of an endless
    // loop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player.MusicPosition() < 0.1 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(player.MusicPosition(), 0.1);

    player.SetLevels({0, 100, true});
    // Read right after SetLevels returns and compared exactly below, so decoding must have stopped
    // by then.
    const double stoppedAt = player.MusicPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(player.MusicPosition(), stoppedAt);
    // a restart while muted loads the next piece without decoding it either
    player.Play(ISoundSink::START_MUSIC, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(player.MusicPlaying());
    // The old piece stood at 0.1 or more, so zero shows that a fresh one was loaded.
    EXPECT_EQ(player.MusicPosition(), 0.0);
}

}  // namespace
