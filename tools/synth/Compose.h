#pragma once
#include <string>
#include <vector>

#include "XmModule.h"

// Helpers for writing music as text: note names ("C4" is middle C, "F#5", "Bb3") and
// chord names ("Am", "G7", "Bbmaj7"), written into patterns one step at a time.
namespace compose {

constexpr int ROWS_PER_BAR = 16;

// MIDI number of a note name (60 = "C4"), or -1.
int Midi(const std::string& name);
int XmNote(int midi);       // MIDI 60 -> XM C-4
uint8_t Volume(int level);  // volume-column byte for 0..64

struct Chord {
    int root = 0;  // MIDI, octave 4
    std::vector<int> intervals;
    // Chord tones as MIDI notes, each moved into [low, low + 12).
    std::vector<int> Voiced(int low) const;
    int RootIn(int low) const;  // the root in [low, low + 12)
};
Chord ParseChord(const std::string& name);

// A line of tokens, one per `step` rows from `row`: a note name starts the note, "." holds
// whatever sounds, "-" releases it (key off), "_" is a rest that leaves things as they are.
void Line(xm::Pattern& p, int channel, int row, int step, const std::string& tokens, int instrument,
          int volume);
// The same line `delay` rows later on another channel, quieter: a hand-made echo.
void EchoLine(xm::Pattern& p, int channel, int row, int step, const std::string& tokens,
              int instrument, int volume, int delay);
// Drum hits from a string: "x" loud, "o" medium, "." soft, anything else nothing.
void Hits(xm::Pattern& p, int channel, int row, const std::string& hits, int instrument, int loud,
          int medium = 36, int soft = 18);
void Put(xm::Pattern& p, int channel, int row, int midi, int instrument, int volume);
void Off(xm::Pattern& p, int channel, int row);

std::vector<std::string> Split(const std::string& text);

}  // namespace compose
