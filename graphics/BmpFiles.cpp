/*
 * Turns a BMP from disk or memory into an SDL surface, measuring its header against the bytes
 * present before SDL sees them. LoadBmpFile reads the file up to a size limit and hands the bytes
 * to LoadBmpData, which goes on to SDL's reader only if BmpHeaderAcceptable agrees. BmpPictureSize
 * stands apart: it reads just the start of a file and reports the sides claimed there, without
 * holding them to any limit.
 */
#include "BmpFiles.h"

#include <cstdio>
#include <memory>

#include "FileReading.h"
#include "ImageFiles.h"

namespace {

// Little-endian values put together byte by byte, so p needs no alignment: the bytes 40, 0, 0, 0
// give 40.
uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
constexpr size_t FILE_HEADER = 14;

}  // namespace

bool BmpHeaderAcceptable(const uint8_t* data, size_t size) {
    if (!data || size < FILE_HEADER + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelsAt = U32(data + 10);
    const uint32_t info = U32(data + 14);
    const bool core = info == 12;
    if (!core && info != 40 && info != 52 && info != 56 && info != 64 && info != 108 && info != 124)
        return false;
    // With pixelsAt no larger than size, the subtraction for dataBytes below cannot wrap.
    if (size < FILE_HEADER + info || pixelsAt < FILE_HEADER + info || pixelsAt > size) return false;
    const uint8_t* h = data + FILE_HEADER;
    // 64 bits wide, so that even the lowest 32-bit height, -2147483648, can be negated.
    int64_t width, height;
    uint32_t planes, bits, compression = BI_RGB;
    if (core) {
        width = U16(h + 4);
        height = U16(h + 6);
        planes = U16(h + 8);
        bits = U16(h + 10);
    } else {
        width = static_cast<int32_t>(U32(h + 4));
        height = static_cast<int32_t>(U32(h + 8));  // negative: rows from the top down
        planes = U16(h + 12);
        bits = U16(h + 14);
        compression = U32(h + 16);
        const uint32_t colours = U32(h + 32);
        if (bits <= 8 && colours > (1u << bits)) return false;
    }
    if (height < 0) height = -height;
    if (planes != 1 || !PictureSizeAllowed(width, height)) return false;
    const int64_t dataBytes = static_cast<int64_t>(size - pixelsAt);
    switch (compression) {
        case BI_RGB:
        case BI_BITFIELDS: {
            if (compression == BI_BITFIELDS && bits != 16 && bits != 32) return false;
            if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
            // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120
            // + 31) / 32 * 4 = 16 bytes.
            const int64_t row = (width * bits + 31) / 32 * 4;
            return row * height <= dataBytes;
        }
        case BI_RLE8:
        case BI_RLE4:
            // A run-length picture is stored bottom-up only.
            if (bits != (compression == BI_RLE8 ? 8u : 4u) || static_cast<int32_t>(U32(h + 8)) < 0) return false;
            // A 640 x 480 picture has 307200 pixels and so needs at least 4800 bytes of data.
            return width * height <= dataBytes * RLE_PIXELS_PER_BYTE;
        default:
            return false;
    }
}

SDL_Surface* LoadBmpData(const uint8_t* data, size_t size) {
    if (!BmpHeaderAcceptable(data, size)) return nullptr;
    // SDL reads from data without copying it, so the bytes must last until the load ends. The 1
    // below makes SDL close the stream, also when loading fails.
    SDL_RWops* in = SDL_RWFromConstMem(data, static_cast<int>(size));
    return in ? SDL_LoadBMP_RW(in, 1) : nullptr;
}

SDL_Surface* LoadBmpFile(const std::string& path) {
    const auto bytes = ReadFileUpTo(path, MAX_PICTURE_FILE_BYTES);
    return bytes ? LoadBmpData(bytes->data(), bytes->size()) : nullptr;
}

bool BmpPictureSize(const std::string& path, int64_t& width, int64_t& height) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    // These 26 bytes reach exactly to the end of a 32-bit height, the last field read here.
    uint8_t head[FILE_HEADER + 12] = {};
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head || head[0] != 'B' || head[1] != 'M')
        return false;
    const uint8_t* h = head + FILE_HEADER;
    if (U32(h) == 12) {  // OS/2: 16-bit sides
        width = U16(h + 4);
        height = U16(h + 6);
    } else {
        width = static_cast<int32_t>(U32(h + 4));
        height = static_cast<int32_t>(U32(h + 8));
        if (height < 0) height = -height;  // rows from the top down
    }
    return true;
}
