/*
 * Writes a 44-byte header and then the samples, byte by byte in little-endian order whatever the
 * host's own order.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace {

void Put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void Put32(std::ofstream& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WriteWav(const std::string& path, const dsp::Wave& wave, int rate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const uint32_t dataBytes = static_cast<uint32_t>(wave.size() * 2);
    out.write("RIFF", 4);
    // Counts all that follows this field: 36 more header bytes and the samples. One second at
    // 44100 gives 88200 + 36 = 88236.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);  // PCM format block
    Put16(out, 1);   // integer PCM
    Put16(out, 1);   // mono
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate) * 2);
    Put16(out, 2);   // bytes per frame
    Put16(out, 16);  // bits per sample
    out.write("data", 4);
    Put32(out, dataBytes);
    for (float v : wave) {
        // Clamping comes first because a value beyond 1.0 would not fit in 16 bits; 1.0 becomes
        // 32767 and -1.0 becomes -32767.
        const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return static_cast<bool>(out);
}
