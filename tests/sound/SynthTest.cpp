/*
 * Tests the parts the music is made of: note and chord names, the instruments and the XM writer.
 * Pitch is measured through the whole chain, from a note put in a pattern to a module file that is
 * loaded and rendered again, so a wrong tuning at any stage shows. The sample ends are checked on
 * the raw instrument data instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CModuleStream.h"
#include "Compose.h"
#include "Instruments.h"
#include "Songs.h"
#include "SoundTestFiles.h"
#include "XmModule.h"

namespace {

// Renders one held note of `instrument` and measures its pitch: the strongest repetition
// near ten periods of the expected frequency.
double MeasuredPitch(const xm::Instrument& instrument, const std::string& note, double expected) {
    // Returns 0 when the module cannot be written or loaded, which fails the caller's ratio check.
    CTempFolder folder;
    xm::Module m;
    m.channels = 2;
    m.orders = {0};
    m.instruments = {instrument};
    m.patterns.emplace_back(64, 2);
    compose::Put(m.patterns[0], 0, 0, compose::Midi(note), 1, 64);
    if (!xm::Write(folder.File("tone.xm"), m))
        return 0;
    std::unique_ptr<CModuleStream> music = CModuleStream::Load(folder.File("tone.xm"));
    if (!music)
        return 0;

    const int rate = 44100;
    std::vector<float> stereo(static_cast<size_t>(rate) * 2);
    music->Render(stereo.data(), static_cast<size_t>(rate), rate, 1.0f);
    std::vector<double> mono;
    // Leaves out the first 2000 frames, where the note is still starting, and takes the left
    // channel only.
    for (size_t i = 2000; i < stereo.size() / 2; ++i) mono.push_back(stereo[i * 2]);

    // Ten periods give finer steps than one: for 440 Hz the lag is about 1002 frames, so one frame
    // is 0.1 % and not 1 %. The search from 942 to 1062 stays clear of nine and eleven periods,
    // which would match just as well.
    const double tenPeriods = 10.0 * rate / expected;
    double best = -1, bestLag = 0;
    for (int lag = static_cast<int>(tenPeriods * 0.94); lag <= static_cast<int>(tenPeriods * 1.06);
         ++lag) {
        double sum = 0;
        // Even the longest lag, about 8500 for 55 Hz, leaves room for all 12000 products, so the
        // sums can be compared.
        for (size_t i = 0; i + static_cast<size_t>(lag) < mono.size() && i < 12000; ++i)
            sum += mono[i] * mono[i + static_cast<size_t>(lag)];
        if (sum > best)
            best = sum, bestLag = lag;
    }
    return bestLag > 0 ? 10.0 * rate / bestLag : 0;
}

TEST(SynthInstruments, PlayThePitchTheirNoteNames) {
    struct Case {
        xm::Instrument instrument;
        const char* note;
        double hz;
    };
    const Case cases[] = {
        {instruments::SoftLead(), "A4", 440.0},
        {instruments::Pluck(), "E5", 659.26},
        {instruments::Bass(), "A1", 55.0},
        {instruments::Pad(), "C4", 261.63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument.name + " " + c.note);
        // within a tenth of a semitone
        const double hz = MeasuredPitch(c.instrument, c.note, c.hz);
        EXPECT_NEAR(hz / c.hz, 1.0, 0.006);
    }
}

TEST(SynthNotation, NoteAndChordNames) {
    EXPECT_EQ(compose::Midi("C4"), 60);
    EXPECT_EQ(compose::Midi("A4"), 69);
    EXPECT_EQ(compose::Midi("Bb3"), 58);
    EXPECT_EQ(compose::Midi("F#5"), 78);
    for (const char* bad : {"", "H4", "C", "C#", "C44", "x"})
        EXPECT_EQ(compose::Midi(bad), -1) << bad;
    EXPECT_EQ(compose::XmNote(60), xm::NoteNumber(4, 0));

    const compose::Chord am = compose::ParseChord("Am");
    // 57 is the lowest A from 55 up; the minor third and the fifth add 3 and 7.
    EXPECT_EQ(am.Voiced(55), (std::vector<int>{57, 60, 64}));
    const compose::Chord bb = compose::ParseChord("Bbmaj7");
    EXPECT_EQ(bb.RootIn(33), 34);
    EXPECT_EQ(bb.intervals, (std::vector<int>{0, 4, 7, 11}));
}

TEST(SynthXm, RefusesModulesTheFormatCannotHold) {
    xm::Module ok;
    ok.channels = 4;
    ok.orders = {0};
    ok.patterns.emplace_back(64, 4);
    // The module must be accepted first, or the refusals of its altered copies would prove
    // nothing.
    EXPECT_FALSE(xm::Serialize(ok).empty());

    xm::Module badOrder = ok;
    // There is only pattern 0.
    badOrder.orders = {1};
    xm::Module badChannels = ok;
    // XM allows at most 32 channels.
    badChannels.channels = 40;
    xm::Module badLoop = ok;
    badLoop.instruments.push_back({});
    badLoop.instruments[0].sample.resize(10);
    // The loop would end at 12, past the 10 samples.
    badLoop.instruments[0].loopStart = 8;
    badLoop.instruments[0].loopLength = 4;
    for (const xm::Module* m : {&badOrder, &badChannels, &badLoop})
        EXPECT_TRUE(xm::Serialize(*m).empty());
}

}  // namespace

namespace {

// A sample that stops short of silence, or a loop whose end does not meet its start, clicks
// at every note.
TEST(SynthInstruments, EveryInstrumentEndsQuietlyOrLoopsSeamlessly) {
    for (const songs::Song& song : songs::All()) {
        for (const xm::Instrument& in : song.make().instruments) {
            SCOPED_TRACE(std::string(song.fileName) + ": " + in.name);
            ASSERT_FALSE(in.sample.empty());
            int peak = 0, biggestStep = 0;
            for (size_t i = 0; i < in.sample.size(); ++i) {
                peak = std::max(peak, std::abs(static_cast<int>(in.sample[i])));
                // Counts only steps inside the loop, since the seam is compared with them.
                if (i >= in.loopStart + 1)
                    biggestStep = std::max(biggestStep, std::abs(in.sample[i] - in.sample[i - 1]));
            }
            if (in.loopLength == 0) {
                EXPECT_LT(std::abs(static_cast<int>(in.sample.back())), peak / 100);
            } else {
                // The jump from the last sample back to the loop start may be little more than an
                // ordinary step: with steps up to 900 and a peak of 20000, at most 1000.
                const int seam = std::abs(in.sample[in.loopStart] - in.sample.back());
                EXPECT_LE(seam, biggestStep + peak / 200);
            }
        }
    }
}

}  // namespace
