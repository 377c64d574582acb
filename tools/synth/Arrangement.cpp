/*
 * Turns a section written as short data (chord names, rhythm strings, a melody) into one tracker
 * pattern, with helpers to set up a song and to lower its volume. Build parses one chord per bar
 * and hands it to the bass, arpeggio and chord writers, then lays the melody over the whole
 * section and adds the drums. Channels are fixed: 0 lead, 1 echo, 2 arpeggio, 3 bass, 4 to 6
 * chords, 7 kick, 8 snare, 9 hats. An instrument number of 0 leaves its part out.
 */
#include "Arrangement.h"

#include <algorithm>
#include <cmath>

#include "Compose.h"

namespace arrangement {

using compose::ROWS_PER_BAR;

namespace {

// The drums level is cumulative: 1 gives hats, 2 adds the kick, 3 the snare.
void Drums(xm::Pattern& p, const Band& band, const Groove& g, const Section& s) {
    for (int bar = 0; bar < BARS; ++bar) {
        const int row = bar * ROWS_PER_BAR;
        const bool last = bar == BARS - 1;
        if (band.hat && s.drums >= 1)
            compose::Hits(p, 9, row, g.hat, band.hat, 40, 28, 16);
        if (band.kick && s.drums >= 2) {
            // An empty kickLastBar means the last bar keeps the normal kick.
            const std::string& kick = last && !g.kickLastBar.empty() ? g.kickLastBar : g.kick;
            compose::Hits(p, 7, row, kick, band.kick, 64, 48, 30);
        }
        if (band.snare && s.drums >= 3)
            compose::Hits(p, 8, row, last && s.fill ? g.fill : g.snare, band.snare, 60, 40, 24);
    }
    // an open hat lifts the very end of a section into the next
    if (band.openHat && s.drums >= 1)
        compose::Put(p, 9, BARS * ROWS_PER_BAR - 2, 60, band.openHat, 34);
}

// Each word of g.bass takes two rows. R, O, 5 and 3 start a note, "-" stops one, and any other
// word lets it ring: "R . 5 -" from row 16 plays the root at 16, the fifth at 20 and stops at 22.
void Bass(xm::Pattern& p, int instrument, const Groove& g, const compose::Chord& chord, int row) {
    const int root = chord.RootIn(g.bassLow);
    // Using the chord's own second interval keeps a minor third minor; a chord with a single
    // interval falls back to 4 semitones.
    const int third = root + (chord.intervals.size() > 1 ? chord.intervals[1] : 4);
    int step = 0;
    bool sounding = false;
    for (const std::string& t : compose::Split(g.bass)) {
        const int at = row + step * 2;
        int note = -1;
        if (t == "R")
            note = root;
        if (t == "O")
            note = root + 12;
        if (t == "5")
            note = root + 7;
        if (t == "3")
            note = third;
        if (note >= 0) {
            compose::Put(p, 3, at, note, instrument, g.bassVolume - (step % 2 ? 8 : 0));
            if (g.bassStaccato)
                compose::Off(p, 3, at + 1);
            // A staccato note has already been ended one row later, so a following "-" must not
            // write a second stop.
            sounding = !g.bassStaccato;
        } else if (t == "-" && sounding) {
            compose::Off(p, 3, at);
            sounding = false;
        }
        ++step;
    }
}

void Arpeggio(xm::Pattern& p, int instrument, const Groove& g, const compose::Chord& chord,
              int row) {
    std::vector<int> tones = chord.Voiced(g.arpLow);
    std::sort(tones.begin(), tones.end());
    // The lowest tone is repeated an octave up, so a triad offers indices 0 to 3.
    tones.push_back(tones.front() + 12);
    for (size_t i = 0; i < g.arp.size(); ++i) {
        if (g.arp[i] < 0)
            continue;
        // Larger indices wrap round: with four tones, 5 plays tone 1. Negative entries were
        // skipped above as rests.
        const int note = tones[static_cast<size_t>(g.arp[i]) % tones.size()];
        compose::Put(p, 2, row + static_cast<int>(i) * g.arpStep, note, instrument,
                     g.arpVolume - (i % 2 ? 6 : 0));
    }
}

void Chords(xm::Pattern& p, int instrument, const Groove& g, const compose::Chord& chord, int row) {
    // With four-note chords the root is left to the bass: three channels carry the rest.
    std::vector<int> intervals = chord.intervals;
    if (intervals.size() > 3)
        intervals.erase(intervals.begin());
    compose::Chord upper = chord;
    upper.intervals = intervals;
    std::vector<int> notes = upper.Voiced(g.chordLow);
    std::sort(notes.begin(), notes.end());
    // One character is one row; a hit on the bar's first row is 6 louder than the others.
    for (size_t r = 0; r < g.chordHits.size(); ++r) {
        if (g.chordHits[r] != 'x')
            continue;
        // The cap of three voices keeps chords off channel 7, the kick's.
        for (size_t v = 0; v < notes.size() && v < 3; ++v)
            compose::Put(p, 4 + static_cast<int>(v), row + static_cast<int>(r), notes[v],
                         instrument, g.chordVolume - (r ? 6 : 0));
    }
}

}  // namespace

xm::Module NewSong(const char* name, int bpm, std::vector<xm::Instrument> instruments) {
    xm::Module m;
    m.name = name;
    m.channels = CHANNELS;
    m.speed = 6;
    m.bpm = bpm;
    m.instruments = std::move(instruments);
    return m;
}

// The sign of decibels is ignored, so 6 and -6 both scale by about 0.501 and a volume of 64
// becomes 32. It changes the patterns already in the song, so call it after adding them, and once,
// as repeated calls add up.
void Quieten(xm::Module& song, double decibels) {
    const double factor = std::pow(10.0, -std::fabs(decibels) / 20.0);
    const auto scaled = [factor](int v) { return static_cast<uint8_t>(std::lround(v * factor)); };
    for (xm::Instrument& i : song.instruments) i.volume = scaled(i.volume);
    // a note's own volume (0x10 + 0..64 in the volume column) overrides its instrument's
    for (xm::Pattern& p : song.patterns)
        for (xm::Cell& c : p.cells)
            if (c.volume >= 0x10 && c.volume <= 0x50)
                c.volume = static_cast<uint8_t>(0x10 + scaled(c.volume - 0x10));
}

xm::Pattern Build(const Band& band, const Groove& g, const Section& s) {
    xm::Pattern p(BARS * ROWS_PER_BAR, CHANNELS);
    std::string previous;
    // With fewer chords than BARS, the later bars get no bass, arpeggio or chords, but melody and
    // drums still run.
    for (int bar = 0; bar < BARS && bar < static_cast<int>(s.chords.size()); ++bar) {
        const compose::Chord chord = compose::ParseChord(s.chords[static_cast<size_t>(bar)]);
        const int row = bar * ROWS_PER_BAR;
        if (s.bass && band.bass)
            Bass(p, band.bass, g, chord, row);
        // A melody on the arpeggio instrument takes over channel 2, so the arpeggio has to stay
        // out.
        if (s.arp && band.arp && !s.melodyOnArp)
            Arpeggio(p, band.arp, g, chord, row);
        // Names are compared as text: with chordsOnChange, C C Am F strikes in bars 0, 2 and 3.
        const bool changed = s.chords[static_cast<size_t>(bar)] != previous;
        if (s.playChords && band.chords && (changed || !g.chordsOnChange))
            Chords(p, band.chords, g, chord, row);
        previous = s.chords[static_cast<size_t>(bar)];
    }
    if (!s.melody.empty()) {
        // Without an arpeggio instrument the melody falls back to the lead, if there is one.
        if (s.melodyOnArp && band.arp) {
            compose::Line(p, 2, 0, 2, s.melody, band.arp, g.melodyVolume - 8);
            if (s.echo)
                compose::EchoLine(p, 1, 0, 2, s.melody, band.arp, g.echoVolume, g.echoDelay);
        } else if (band.lead) {
            compose::Line(p, 0, 0, 2, s.melody, band.lead, g.melodyVolume);
            if (s.echo && band.echo)
                compose::EchoLine(p, 1, 0, 2, s.melody, band.echo, g.echoVolume, g.echoDelay);
        }
    }
    Drums(p, band, g, s);
    return p;
}

}  // namespace arrangement
