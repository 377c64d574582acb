#pragma once
#include <string>
#include <vector>

#include "XmModule.h"

// Turns a song written as sections (four bars of chords, a melody, which parts play) into
// patterns, with one fixed channel per part:
//   0 melody, 1 its echo, 2 arpeggio, 3 bass, 4-6 chords, 7 kick, 8 snare, 9 hats.
namespace arrangement {

constexpr int CHANNELS = 10;
constexpr int BARS = 4;

// Instrument numbers of the parts (1-based; 0 = the song has no such part).
struct Band {
    int lead = 0, echo = 0, arp = 0, bass = 0, chords = 0;
    int kick = 0, snare = 0, hat = 0, openHat = 0;
};

// How the parts move inside a bar of 16 rows.
struct Groove {
    std::string kick, kickLastBar, snare, hat;  // drum hits, one character a row
    std::string fill;                           // snare hits over the last bar of a fill
    std::string bass;  // 8 steps of 2 rows: R root, O octave, 5 fifth, 3 third, - off, . hold
    bool bassStaccato = false;
    std::vector<int> arp;  // chord-tone indexes, one per `arpStep` rows; -1 = rest
    int arpStep = 2;
    int arpLow = 72;              // arpeggio tones lie from this MIDI note up
    std::string chordHits;        // 16 characters: x strikes the chord
    bool chordsOnChange = false;  // strike only when the chord differs from the bar before
    int chordLow = 55;
    int bassLow = 33;
    int melodyVolume = 60, echoVolume = 28, echoDelay = 3;
    int arpVolume = 24, bassVolume = 42, chordVolume = 34;
};

struct Section {
    std::vector<std::string> chords;  // one per bar
    std::string melody;               // tokens of compose::Line, one per 2 rows
    int drums = 3;                    // 0 none, 1 hats, 2 kick and hats, 3 everything
    bool fill = false;
    bool arp = true, bass = true, playChords = true, echo = true;
    bool melodyOnArp = false;  // the melody played by the arpeggio instrument instead
};

// An empty song of our layout: six ticks a row at `bpm`.
xm::Module NewSong(const char* name, int bpm, std::vector<xm::Instrument> instruments);

xm::Pattern Build(const Band& band, const Groove& groove, const Section& section);

// Brings a whole song down by `decibels` (its notes' and instruments' volumes), so that the songs sound
// equally loud: the player plays them all at one level.
void Quieten(xm::Module& song, double decibels);

}  // namespace arrangement
