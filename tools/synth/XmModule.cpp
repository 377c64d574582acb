#include "XmModule.h"

#include <algorithm>
#include <fstream>

namespace xm {
namespace {

class CWriter {
public:
    std::vector<uint8_t> bytes;
    void U8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // A fixed-size text field, padded with zeros (or cut to fit).
    void Text(const std::string& s, size_t size) {
        for (size_t i = 0; i < size; ++i) U8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// Pattern data with FastTracker's packing: a leading byte with the top bit set says which
// of the five fields follow, so an empty cell takes one byte.
std::vector<uint8_t> PackPattern(const Pattern& p) {
    CWriter w;
    for (const Cell& c : p.cells) {
        unsigned mask = 0x80;
        if (c.note)
            mask |= 0x01;
        if (c.instrument)
            mask |= 0x02;
        if (c.volume)
            mask |= 0x04;
        if (c.effect)
            mask |= 0x08;
        if (c.param)
            mask |= 0x10;
        w.U8(mask);
        if (c.note)
            w.U8(c.note);
        if (c.instrument)
            w.U8(c.instrument);
        if (c.volume)
            w.U8(c.volume);
        if (c.effect)
            w.U8(c.effect);
        if (c.param)
            w.U8(c.param);
    }
    return w.bytes;
}

void WriteInstrument(CWriter& w, const Instrument& in) {
    const bool hasSample = !in.sample.empty();
    w.U32(hasSample ? 263 : 29);  // header size, this field included
    w.Text(in.name, 22);
    w.U8(0);
    w.U16(hasSample ? 1 : 0);
    if (!hasSample)
        return;
    w.U32(40);    // size of each sample header
    w.Zeros(96);  // every note uses sample 0
    for (size_t i = 0; i < 12; ++i) {
        const EnvelopePoint p = i < in.envelope.size() ? in.envelope[i] : EnvelopePoint{0, 0};
        w.U16(p.tick);
        w.U16(p.level);
    }
    w.Zeros(48);  // no panning envelope
    w.U8(static_cast<unsigned>(in.envelope.size()));
    w.U8(0);
    w.U8(in.sustainPoint >= 0 ? static_cast<unsigned>(in.sustainPoint) : 0);
    w.U8(0);  // volume loop start
    w.U8(0);  // volume loop end
    w.U8(0);
    w.U8(0);
    w.U8(0);
    unsigned volumeType = 0;
    if (!in.envelope.empty())
        volumeType |= 1;
    if (in.sustainPoint >= 0)
        volumeType |= 2;
    w.U8(volumeType);
    w.U8(0);  // panning envelope off
    w.U8(0);  // vibrato: sine
    w.U8(in.vibratoSweep);
    w.U8(in.vibratoDepth);
    w.U8(in.vibratoRate);
    w.U16(in.fadeout);
    w.Zeros(22);

    // sample header; lengths in bytes because the data is 16-bit
    w.U32(static_cast<uint32_t>(in.sample.size() * 2));
    w.U32(in.loopStart * 2);
    w.U32(in.loopLength * 2);
    w.U8(in.volume);
    w.U8(static_cast<uint8_t>(in.finetune));
    w.U8((in.loopLength ? 0x01 : 0x00) | 0x10);  // forward loop, 16-bit
    w.U8(in.panning);
    w.U8(static_cast<uint8_t>(in.relativeNote));
    w.U8(0);
    w.Text(in.name, 22);

    // sample data as deltas of successive values
    int16_t previous = 0;
    for (int16_t v : in.sample) {
        w.U16(static_cast<uint16_t>(static_cast<int16_t>(v - previous)));
        previous = v;
    }
}

}  // namespace

std::vector<uint8_t> Serialize(const Module& m) {
    if (m.channels < 1 || m.channels > MAX_CHANNELS || m.orders.empty() || m.orders.size() > 256 ||
        m.patterns.empty() || m.patterns.size() > 256 || m.instruments.size() > 128)
        return {};
    for (const Pattern& p : m.patterns)
        if (p.channels != m.channels || p.rows < 1 || p.rows > 256)
            return {};
    for (uint8_t o : m.orders)
        if (o >= m.patterns.size())
            return {};
    for (const Instrument& in : m.instruments)
        if (in.envelope.size() > 12 || in.loopStart + in.loopLength > in.sample.size())
            return {};

    CWriter w;
    w.Text("Extended Module: ", 17);
    w.Text(m.name, 20);
    w.U8(0x1A);
    w.Text("Mivara synth", 20);
    w.U16(0x0104);
    w.U32(276);  // header size from this field: 20 bytes of fields and the order table
    w.U16(static_cast<unsigned>(m.orders.size()));
    w.U16(static_cast<unsigned>(m.restart));
    w.U16(static_cast<unsigned>(m.channels));
    w.U16(static_cast<unsigned>(m.patterns.size()));
    w.U16(static_cast<unsigned>(m.instruments.size()));
    w.U16(1);  // linear frequency table
    w.U16(static_cast<unsigned>(m.speed));
    w.U16(static_cast<unsigned>(m.bpm));
    for (size_t i = 0; i < 256; ++i) w.U8(i < m.orders.size() ? m.orders[i] : 0);

    for (const Pattern& p : m.patterns) {
        const std::vector<uint8_t> data = PackPattern(p);
        if (data.size() > 0xFFFF)
            return {};
        w.U32(9);
        w.U8(0);
        w.U16(static_cast<unsigned>(p.rows));
        w.U16(static_cast<unsigned>(data.size()));
        w.bytes.insert(w.bytes.end(), data.begin(), data.end());
    }
    for (const Instrument& in : m.instruments) WriteInstrument(w, in);
    return w.bytes;
}

bool Write(const std::string& path, const Module& module) {
    const std::vector<uint8_t> bytes = Serialize(module);
    if (bytes.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace xm
