#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An Extended Module (FastTracker 2 "XM", version 0x0104) held in memory and written out.
// Only what our own music needs: one sample per instrument, volume envelopes, auto vibrato,
// 16-bit samples, the linear frequency table.
namespace xm {

constexpr int NOTE_NONE = 0;
constexpr int NOTE_OFF = 97;  // key off: releases the envelope's sustain
constexpr int MAX_CHANNELS = 32;

// XM note number (1 = C-0 ... 96 = B-7) from an octave and a semitone 0..11.
constexpr int NoteNumber(int octave, int semitone) {
    return octave * 12 + semitone + 1;
}

struct Cell {
    uint8_t note = NOTE_NONE;
    uint8_t instrument = 0;  // 1-based; 0 = none
    uint8_t volume = 0;      // volume column byte: 0x10 + 0..64 sets the volume; 0 = none
    uint8_t effect = 0;
    uint8_t param = 0;
    bool Empty() const { return !note && !instrument && !volume && !effect && !param; }
};

struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells;  // rows x channels, row by row
    Pattern(int rows, int channels)
        : rows(rows), channels(channels), cells(static_cast<size_t>(rows * channels)) {}
    Cell& At(int row, int channel) { return cells[static_cast<size_t>(row * channels + channel)]; }
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t level;  // 0..64
};

struct Instrument {
    std::string name;
    std::vector<int16_t> sample;
    uint32_t loopStart = 0;   // in frames
    uint32_t loopLength = 0;  // 0 = no loop
    uint8_t volume = 64;
    int8_t finetune = 0;      // 1/128 semitone
    int8_t relativeNote = 0;  // semitones added to every note
    uint8_t panning = 128;
    std::vector<EnvelopePoint> envelope;  // up to 12 points; empty = none
    int sustainPoint = -1;
    uint16_t fadeout = 0;
    uint8_t vibratoDepth = 0, vibratoRate = 0, vibratoSweep = 0;
};

struct Module {
    std::string name;
    int channels = 8;
    int speed = 6;  // ticks per row
    int bpm = 125;
    int restart = 0;
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// The file's bytes, or empty when the module breaks a limit of the format.
std::vector<uint8_t> Serialize(const Module& module);
bool Write(const std::string& path, const Module& module);

}  // namespace xm
