/*
 * Turns text notation into cells of an xm::Pattern. Note names go through Midi to numbers and then
 * through XmNote and Volume to the bytes Put stores. Line and Hits walk a string and move the row
 * on as they go, with EchoLine being Line started later. Put and Off do the cell writing and
 * ignore rows outside the pattern, so a phrase may run past its end. Chords take a separate path:
 * ParseChord yields a root and intervals, which Voiced folds into one octave.
 */
#include "Compose.h"

#include <cctype>
#include <sstream>

namespace compose {

// The octave is a single digit: "C4" gives (4 + 1) * 12 + 0 = 60 and "Bb3" gives 4 * 12 + 10 = 58.
// Accidentals may cross the octave, so "B#4" is 72, the same as "C5".
int Midi(const std::string& name) {
    static const int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2)
        return -1;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G')
        return -1;
    int semitone = SEMITONES[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // The digit has to be the last character, so a missing octave, a second accidental or trailing
    // text yields -1.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return -1;
    return (name[i] - '0' + 1) * 12 + semitone;
}

// XM counts notes from 1, so 60 becomes 49; MIDI 12 to 107 covers its 96 notes.
int XmNote(int midi) {
    return midi - 11;
}

// Clamping keeps the byte within 0x10 to 0x50, the range XM reads as "set volume"; other values
// there mean different commands.
uint8_t Volume(int level) {
    if (level < 0)
        level = 0;
    if (level > 64)
        level = 64;
    return static_cast<uint8_t>(0x10 + level);
}

// Tones come back in interval order, not sorted by pitch. Am with low = 48 starts as 69, 72, 76
// and folds to 57, 48, 52.
std::vector<int> Chord::Voiced(int low) const {
    std::vector<int> notes;
    for (int interval : intervals) {
        int n = root + interval;
        while (n < low) n += 12;
        while (n >= low + 12) n -= 12;
        notes.push_back(n);
    }
    return notes;
}

int Chord::RootIn(int low) const {
    int n = root;
    while (n < low) n += 12;
    while (n >= low + 12) n -= 12;
    return n;
}

// Splits off the root and its accidental, then matches the rest exactly: "Bbmaj7" gives root 70
// and {0, 4, 7, 11}. An unrecognised quality falls through to a major triad. The name needs at
// least one character, because substr throws when it starts past the end.
Chord ParseChord(const std::string& name) {
    Chord c;
    size_t i = 1;
    if (name.size() > 1 && (name[1] == '#' || name[1] == 'b'))
        i = 2;
    c.root = Midi(name.substr(0, i) + "4");
    const std::string quality = name.substr(i);
    if (quality == "m")
        c.intervals = {0, 3, 7};
    else if (quality == "7")
        c.intervals = {0, 4, 7, 10};
    else if (quality == "m7")
        c.intervals = {0, 3, 7, 10};
    else if (quality == "maj7")
        c.intervals = {0, 4, 7, 11};
    else if (quality == "sus4")
        c.intervals = {0, 5, 7};
    else
        c.intervals = {0, 4, 7};
    return c;
}

std::vector<std::string> Split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;)
        if (t != "|")
            tokens.push_back(t);  // bar lines are only for the reader
    return tokens;
}

void Put(xm::Pattern& p, int channel, int row, int midi, int instrument, int volume) {
    if (row < 0 || row >= p.rows)
        return;
    xm::Cell& c = p.At(row, channel);
    c.note = static_cast<uint8_t>(XmNote(midi));
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = Volume(volume);
}

// The cell is cleared first so that no instrument or volume from an earlier write stays beside the
// key-off.
void Off(xm::Pattern& p, int channel, int row) {
    if (row < 0 || row >= p.rows)
        return;
    p.At(row, channel) = xm::Cell{};
    p.At(row, channel).note = xm::NOTE_OFF;
}

// Each token takes `step` rows, even a name Midi can't read, so a bad token leaves the timing of
// the rest intact. Bar lines are gone after Split and take no time.
void Line(xm::Pattern& p, int channel, int row, int step, const std::string& tokens, int instrument,
          int volume) {
    // Tracks only this call: a "-" before the first note writes nothing, and a second "-" in a row
    // is skipped too.
    bool sounding = false;
    for (const std::string& t : Split(tokens)) {
        if (t == "-") {
            if (sounding)
                Off(p, channel, row);
            sounding = false;
        } else if (t != "." && t != "_") {
            const int midi = Midi(t);
            if (midi >= 0) {
                Put(p, channel, row, midi, instrument, volume);
                sounding = true;
            }
        }
        row += step;
    }
}

// The volume is passed on as given, so the caller picks the lower level for the echo.
void EchoLine(xm::Pattern& p, int channel, int row, int step, const std::string& tokens,
              int instrument, int volume, int delay) {
    Line(p, channel, row + delay, step, tokens, instrument, volume);
}

// Each character takes one row, spaces included, so bar lines or gaps in the string would shift
// the hits after them.
void Hits(xm::Pattern& p, int channel, int row, const std::string& hits, int instrument, int loud,
          int medium, int soft) {
    for (char h : hits) {
        if (h == 'x')
            Put(p, channel, row, 60, instrument, loud);
        if (h == 'o')
            Put(p, channel, row, 60, instrument, medium);
        if (h == '.')
            Put(p, channel, row, 60, instrument, soft);
        ++row;
    }
}

}  // namespace compose
