// SPDX-License-Identifier: GPL-3.0-or-later
// Netpbm grey and colour maps (P2, P3, P5, P6) as the public format describes them.
#include <cstdio>
#include <memory>

#include "FileReading.h"
#include "ImageFiles.h"

namespace {

// Bytes from a file or from memory; Remaining() lets a header that promises more pixels
// than the data can hold be refused before anything is allocated for them.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int Get() = 0;  // -1 at the end
    virtual uint64_t Remaining() const = 0;
};

// Borrows the bytes, so the caller keeps them alive while decoding. Get() stops advancing at size,
// so pos cannot pass it and the subtraction in Remaining() cannot wrap.
class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* d, size_t n) : data(d), size(n) {}
    int Get() override { return pos < size ? data[pos++] : -1; }
    uint64_t Remaining() const override { return size - pos; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

class FileSource : public ByteSource {
public:
    // The end is measured from the start of the file while pos counts the bytes read here, so the
    // stream must be handed over at its beginning, as both callers do. When seeking fails, length
    // stays 0 and Decode refuses the picture for want of data.
    explicit FileSource(FILE* f) : file(f) {
        const long here = std::ftell(f);
        if (here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
            const long end = std::ftell(f);
            if (end >= here) length = static_cast<uint64_t>(end);
            std::fseek(f, here, SEEK_SET);
        }
    }
    int Get() override {
        const int c = std::getc(file);
        if (c == EOF) return -1;
        ++pos;
        return c;
    }
    uint64_t Remaining() const override { return length > pos ? length - pos : 0; }

private:
    FILE* file;
    uint64_t length = 0;
    uint64_t pos = 0;
};

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// `c` is the character at hand; skips white space (and comments in the header), reads a
// decimal number and leaves in `c` the character after it. False on anything else.
bool ReadNumber(ByteSource& in, uint32_t& out, int& c, bool comments) {
    for (;;) {
        if (IsSpace(c)) {
            c = in.Get();
        } else if (c == '#' && comments) {
            while (c != -1 && c != '\n' && c != '\r') c = in.Get();
        } else {
            break;
        }
    }
    if (c < '0' || c > '9') return false;
    uint64_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so value is at most 4294967295 before the next multiplication
        // and 64 bits cannot overflow; 4294967296 is refused.
        if (value > 0xFFFFFFFFu) return false;
        c = in.Get();
    }
    out = static_cast<uint32_t>(value);
    return true;
}

std::optional<PixelBuffer> Decode(ByteSource& in) {
    if (in.Get() != 'P') return std::nullopt;
    const int kind = in.Get();
    if (kind != '2' && kind != '3' && kind != '5' && kind != '6') return std::nullopt;
    const bool colour = kind == '3' || kind == '6';
    const bool raw = kind == '5' || kind == '6';
    uint32_t width = 0, height = 0, maxval = 0;
    int c = in.Get();
    if (!IsSpace(c) && c != '#') return std::nullopt;
    // The character that ended the number stays in c and must be a separator: "12x" is refused,
    // while "12#" leads into a comment that the next ReadNumber skips.
    if (!ReadNumber(in, width, c, true) || (!IsSpace(c) && c != '#')) return std::nullopt;
    if (!ReadNumber(in, height, c, true) || (!IsSpace(c) && c != '#')) return std::nullopt;
    // One white-space character ends the header; the raster starts right after it.
    if (!ReadNumber(in, maxval, c, true) || !IsSpace(c)) return std::nullopt;
    // A maxval of 0 would mean a division by zero in the scaling below. The upper limit keeps a
    // raw sample to two bytes and v * 255 + maxval / 2 to at most 16744192, well within 32 bits.
    if (width == 0 || height == 0 || maxval == 0 || maxval > 65535) return std::nullopt;
    if (!PictureSizeAllowed(width, height)) return std::nullopt;

    const int channels = colour ? 3 : 1;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    const uint64_t samples = uint64_t(width) * height * channels;
    // Plain samples take at least a digit and a separator each.
    const uint64_t leastBytes = raw ? samples * sampleBytes : samples * 2 - 1;
    // A plain grey picture of 2 x 1 needs 3 bytes, as in "0 1", since the last sample may go
    // without a separator. Raw colour of that size with maxval 255 needs 6.
    if (in.Remaining() < leastBytes) return std::nullopt;
    // ReadNumber expects its first character already in c, so plain data is primed with one; a raw
    // raster must not lose a byte here.
    c = raw ? 0 : in.Get();

    PixelBuffer buffer;
    buffer.width = static_cast<int>(width);
    buffer.height = static_cast<int>(height);
    const size_t rowSize = buffer.RowSize();
    buffer.data.assign(rowSize * height, 0);

    const auto sample = [&](uint32_t& v) -> bool {
        if (raw) {
            v = 0;
            for (int b = 0; b < sampleBytes; ++b) {
                const int c = in.Get();
                if (c < 0) return false;
                // High byte first: 0x01 then 0x02 gives 258.
                v = (v << 8) | static_cast<uint32_t>(c);
            }
        } else {
            if (!ReadNumber(in, v, c, false)) return false;
            if (c != -1 && !IsSpace(c)) return false;
        }
        if (v > maxval) return false;
        // Scales to 0..255, rounding to the nearest: 50 of 100 gives (12750 + 50) / 100 = 128. The
        // test above keeps the result within the byte it is stored in.
        v = (v * 255 + maxval / 2) / maxval;
        return true;
    };

    for (uint32_t row = 0; row < height; ++row) {
        // The buffer holds its rows bottom up: with height 3, the first row read lands at 2 *
        // rowSize. Pixels are stored blue, green, red.
        uint8_t* out = &buffer.data[(height - 1 - row) * rowSize];
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            uint32_t r = 0, g = 0, b = 0;
            if (colour) {
                if (!sample(r) || !sample(g) || !sample(b)) return std::nullopt;
            } else {
                if (!sample(r)) return std::nullopt;
                g = b = r;
            }
            out[0] = static_cast<uint8_t>(b);
            out[1] = static_cast<uint8_t>(g);
            out[2] = static_cast<uint8_t>(r);
        }
    }
    return buffer;
}

}  // namespace

std::optional<PixelBuffer> DecodeNetpbmData(const uint8_t* data, size_t size) {
    if (!data && size) return std::nullopt;
    MemorySource in(data, size);
    return Decode(in);
}

std::optional<PixelBuffer> DecodeNetpbm(const std::string& path) {
    if (!PlainFileUpTo(path, MAX_PICTURE_FILE_BYTES)) return std::nullopt;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    FileSource in(file.get());
    return Decode(in);
}

// Reads no further than the height and applies no bounds: a zero or huge size is returned as
// written, for PictureBoundBroken to judge. On false, width and height are left as they were.
bool NetpbmPictureSize(const std::string& path, int64_t& width, int64_t& height) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    FileSource in(file.get());
    if (in.Get() != 'P') return false;
    const int kind = in.Get();
    if (kind != '2' && kind != '3' && kind != '5' && kind != '6') return false;
    uint32_t w = 0, h = 0;
    int c = in.Get();
    if (!IsSpace(c) && c != '#') return false;
    if (!ReadNumber(in, w, c, true) || (!IsSpace(c) && c != '#')) return false;
    if (!ReadNumber(in, h, c, true)) return false;
    width = w;
    height = h;
    return true;
}
