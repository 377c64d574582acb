// SPDX-License-Identifier: GPL-3.0-or-later
// The loudest round we can script, played by the real engine, server and game screen with
// the shipped effects and music, and heard through SDL's disk audio driver: the mix a player
// hears must stay at or below -1 dBFS and never clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "CHeadlessScreen.h"
#include "CRandom.h"
#include "CSoundPlayer.h"
#include "CTraceRunner.h"
#include "DiskCapture.h"
#include "SoundTestFiles.h"

namespace {

const std::string RUNTIME = MIVARA_RUNTIME_DIR;
constexpr uint64_t FRAMES_PER_MS = CSoundPlayer::SAMPLE_RATE / 1000;

// Two pieces dropped out of the way, then a table nearly full: a landing clears fifty
// blocks at once, the blocks above fall into a second line (a two-level combo, "Combo !"),
// and a maxi bomb lands on top of it while the fanfare and the chimes still sound.
std::vector<std::string> BusiestRound() {
    std::vector<std::string> lines = {"seed 7", "start",    "queue 1 4 4", "key 8",    "key 8",
                                      "key 8",  "key 10 0", "wait 800",    "key 10 1", "key 8",
                                      "key 8",  "key 10 0", "wait 800",    "key 10 1"};
    for (int row = 5; row < 15; ++row)
        for (int column = 3; column < 7; ++column)
            lines.push_back("block " + std::to_string(column) + " " + std::to_string(row) + " 2");
    for (int row = 9; row < 14; ++row)
        for (int column = 0; column < 2; ++column)
            lines.push_back("block " + std::to_string(column) + " " + std::to_string(row) + " 3");
    const std::vector<std::string> rest = {
        "block 0 14 1", "block 1 14 1", "block 3 4 4", "block 4 4 4",  // the combo's pieces
        "spell 18",                                                    // a maxi bomb comes next
        "key 9",        "key 10 0",     "wait 700",    "key 10 1",     // the piece that clears
        "wait 800",     "key 8",        "key 8",       "key 8",       "key 10 0",  // the bomb
        "wait 3000",    "key 10 1"};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// Keeps the game's clock with the mix: a millisecond of game time passes once the mixer has
// made a millisecond of sound, so the game sounds as it would at full speed however slowly
// this machine runs it. The screen takes its events (and plays its sounds) every step.
class CAudioPace : public ITraceObserver {
public:
    CAudioPace(const CSoundPlayer& player, CHeadlessScreen& screen)
        : player(player), screen(screen), start(player.MixedFrames()) {}
    void OnLine(int, const std::string& line) override {
        if (line == "start") {
            screen.SetTableCount(1);
            screen.screen->LayoutGameScreen();
        }
    }
    void OnStep(uint64_t nowMs) override {
        screen.DrainEvents();
        ok = ok && CDiskCapture::WaitMixed(player, start, nowMs * FRAMES_PER_MS);
    }
    bool ok = true;

private:
    const CSoundPlayer& player;
    CHeadlessScreen& screen;
    const uint64_t start;
};

TEST(BusiestRound, StaysAtOrBelowMinusOneDbfsWithoutAClippedSample) {
    CTempFolder folder;
    CDiskCapture capture(folder.File("mix.raw"));
    float deepestGain = 1;
    {
        CRandom random(99);
        CSoundPlayer player(RUNTIME + "/media", random);
        ASSERT_TRUE(player.AudioOpen());
        ASSERT_TRUE(player.SampleLoaded(0) && player.SampleLoaded(12) && player.SampleLoaded(27));
        CHeadlessScreen screen(RUNTIME, "Mivara 800-600");
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        screen.music = true;
        screen.screen->SetSound(&player);
        std::ostringstream trace;
        CTraceRunner runner(trace);
        runner.Printer().SetEventTee(&screen.queue);
        runner.Printer().SetSoundTee(&player);
        screen.screen->SetEngine(&runner.Engine());
        CAudioPace pace(player, screen);
        runner.SetObserver(&pace);

        player.Play(ISoundSink::START_MUSIC, 0);
        ASSERT_TRUE(player.MusicPlaying());
        const std::vector<std::string> script = BusiestRound();
        std::string error;
        for (size_t i = 0; i < script.size(); ++i)
            ASSERT_TRUE(runner.RunLine(script[i], static_cast<int>(i + 1), error)) << error;
        ASSERT_TRUE(pace.ok) << "the mixer stopped";
        // the round did what it is meant to: fifty blocks and more cleared, a combo, the blast
        const std::string events = trace.str();
        size_t cleared = 0;
        for (size_t at = events.find(" event 14 "); at != std::string::npos;
             at = events.find(" event 14 ", at + 1))
            ++cleared;
        EXPECT_GE(cleared, 55u);
        EXPECT_NE(events.find(" event 46 2 "), std::string::npos);
        EXPECT_NE(events.find(" sound 12\n"), std::string::npos);
        // the tails of the last sounds
        ASSERT_TRUE(CDiskCapture::WaitMixed(player, player.MixedFrames(), 44100));
        screen.screen->SetEngine(nullptr);
        deepestGain = player.DeepestLimiterGain();
    }
    const std::vector<float> mix = capture.Read();
    ASSERT_GT(mix.size(), 44100u * 2 * 6);
    float peak = 0;
    size_t clipped = 0;
    for (float v : mix) {
        peak = std::max(peak, std::fabs(v));
        if (std::fabs(v) >= 1.0f)
            ++clipped;
    }
    const double peakDb = 20 * std::log10(peak);
    const double unlimitedDb = 20 * std::log10(peak / deepestGain);
    std::printf("busiest round: peak %.2f dBFS, %.2f dBFS before the limiter\n", peakDb,
                unlimitedDb);
    EXPECT_LE(peakDb, -1.0);
    EXPECT_EQ(clipped, 0u);
}

}  // namespace
