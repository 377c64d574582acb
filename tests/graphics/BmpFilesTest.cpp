// SPDX-License-Identifier: GPL-3.0-or-later
// BMP pictures: what SDL's reader may see, and what it is kept from.
#include "BmpFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ImageFiles.h"

namespace {

// Stores the low byte first, as BMP fields are little-endian whatever the host: 40 becomes 28 00
// in hex. It overwrites bytes in place, so the vector must already reach `at` + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// Low half first, then the high half. A negative height arrives here cast to unsigned: -2 is
// stored as FE FF FF FF, which a BMP reader takes as two rows, top-down.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte header, a palette of `colours` entries and `pixels` after it.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                         const std::vector<uint8_t>& pixels, uint32_t colours = 0) {
    // With `colours` 0 a depth up to 8 bits gets its full palette: 8 bits give 256 entries, 1024
    // bytes, and pixels at 1078. A count that is passed is used as it stands, so 300 entries can
    // be written for an 8-bit picture.
    const uint32_t paletteBytes = 4 * (colours ? colours : (bits <= 8 ? 1u << bits : 0u));
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<uint8_t> b(offset, 0);
    b[0] = 'B', b[1] = 'M';
    // Size and offset match the buffer really built, so a refused case is wrong only in what its
    // arguments claim.
    Put32(b, 2, static_cast<uint32_t>(offset + pixels.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    Put32(b, 46, colours);
    // Entries are blue, green, red, spare, hence the + 2. Index 3 has red 120; from index 7 on the
    // value wraps (280 becomes 24), so the tests use low indices.
    for (uint32_t i = 0; i < paletteBytes / 4; ++i) b[54 + 4 * i + 2] = static_cast<uint8_t>(i * 40);  // red ramp
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Converting to ARGB8888 first lets one read serve palette and true-colour surfaces alike. A
// failed conversion gives a value above 255, which no expected red can equal.
uint32_t RedAt(SDL_Surface* s, int x, int y) {
    uint32_t pixel = 0;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!rgb) return 0xFFFFFFFF;
    pixel = static_cast<const uint32_t*>(rgb->pixels)[y * rgb->pitch / 4 + x];
    SDL_FreeSurface(rgb);
    return (pixel >> 16) & 0xFF;
}

// The expected reds follow from the ramp and the packing: 4-bit 0x31 has its left pixel in the
// high half, index 3, red 120; 1-bit 0x80 has it in the top bit, index 1, red 40. The two 24-bit
// files share their pixel bytes, so only the sign of the height decides whether 30 or 10 is on
// top.
TEST(BmpFiles, PicturesOfEveryKindTheGameUsesLoad) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int width, height;
        uint32_t redAtTopLeft;
    } cases[] = {
        // 2 x 2, 24 bits, bottom-up: the top row comes second; rows padded to 8 bytes.
        {"24 bits", Bmp(2, 2, 24, 0, {0, 0, 10, 0, 0, 20, 0, 0, 0, 0, 30, 0, 0, 40, 0, 0}), 2, 2, 30},
        {"24 bits top-down", Bmp(2, -2, 24, 0, {0, 0, 10, 0, 0, 20, 0, 0, 0, 0, 30, 0, 0, 40, 0, 0}), 2, 2, 10},
        {"8 bits", Bmp(3, 1, 8, 0, {2, 1, 0, 0}), 3, 1, 80},
        {"4 bits", Bmp(3, 1, 4, 0, {0x31, 0x00, 0, 0}), 3, 1, 120},
        {"1 bit", Bmp(9, 1, 1, 0, {0x80, 0, 0, 0}), 9, 1, 40},
        {"32 bits", Bmp(1, 1, 32, 0, {0, 0, 99, 0}), 1, 1, 99},
        // RLE8: a run of 4 pixels of colour 3, end of line; the same; end of picture.
        {"RLE8", Bmp(4, 2, 8, 1, {4, 3, 0, 0, 4, 3, 0, 0, 0, 1}), 4, 2, 120},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(BmpHeaderAcceptable(c.file.data(), c.file.size())) << c.what;
        SDL_Surface* s = LoadBmpData(c.file.data(), c.file.size());
        // Fatal, because the surface is dereferenced next.
        ASSERT_NE(s, nullptr) << c.what << ": " << SDL_GetError();
        EXPECT_EQ(s->w, c.width) << c.what;
        EXPECT_EQ(s->h, c.height) << c.what;
        EXPECT_EQ(RedAt(s, 0, 0), c.redAtTopLeft) << c.what;
        SDL_FreeSurface(s);
    }
}

// The pixel data is chosen so that the intended rule does the refusing. 4096 x 4096 at 1 bit comes
// with all its 512-byte rows, so only the pixel count is wrong. 1000 bytes of RLE8 hold 500 pairs
// of at most 255 pixels, 127500 in all, far short of 1000 x 1000.
TEST(BmpFiles, HeadersThatPromiseMoreThanTheFileHoldsAreRefused) {
    std::vector<uint8_t> tiny(25, 0);  // 25 bytes: the file header and a core header cut short...
    tiny[0] = 'B', tiny[1] = 'M';
    std::vector<uint8_t> core(26 + 4, 0);  // ...and a whole core header claiming 65535 x 65535
    core[0] = 'B', core[1] = 'M';
    Put32(core, 10, 26);
    // Size 12 marks the core header. Its width and height are 16-bit fields at 18 and 20, so the
    // pixels start at 26.
    Put32(core, 14, 12);
    Put16(core, 18, 65535);
    Put16(core, 20, 65535);
    Put16(core, 22, 1);
    Put16(core, 24, 24);
    std::vector<uint8_t> rleData(1000, 0);  // a kilobyte of runs claiming 16000 x 16000
    // 32 bytes: plenty for the 1 x 1 cases, but 8 x 8 at 24 bits needs 8 rows of 24, 192 bytes.
    std::vector<uint8_t> row8(8 * 4, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"25 bytes", tiny},
        {"65535 x 65535 in 30 bytes", core},
        {"RLE8 of 16000 x 16000 in 1 KB", Bmp(16000, 16000, 8, 1, rleData)},
        {"RLE8 of 1000 x 1000 in 1 KB", Bmp(1000, 1000, 8, 1, rleData)},
        {"rows missing", Bmp(8, 8, 24, 0, row8)},
        {"wider than any picture", Bmp(MAX_PICTURE_SIDE + 1, 1, 1, 0, std::vector<uint8_t>(2100, 0))},
        {"too many pixels", Bmp(4096, 4096, 1, 0, std::vector<uint8_t>(4096 * 512, 0))},
        {"no pixels", Bmp(0, 4, 24, 0, row8)},
        {"height -2^31", Bmp(1, INT32_MIN, 24, 0, row8)},
        {"7 bits", Bmp(1, 1, 7, 0, row8)},
        {"compression 9", Bmp(1, 1, 24, 9, row8)},
        {"RLE8 top-down", Bmp(4, -2, 8, 1, {4, 3, 0, 0, 4, 3, 0, 0, 0, 1})},
        {"RLE4 with 8 bits", Bmp(4, 2, 8, 2, {4, 3, 0, 0, 4, 3, 0, 0, 0, 1})},
        {"a palette larger than 8 bits allow", Bmp(1, 1, 8, 0, {0, 0, 0, 0}, 300)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(BmpHeaderAcceptable(c.file.data(), c.file.size())) << c.what;
        // The loader must refuse by itself too, since callers may hand it data without asking the
        // header check first.
        EXPECT_EQ(LoadBmpData(c.file.data(), c.file.size()), nullptr) << c.what;
    }
    // Bmp() writes one plane and a true offset every time, so these two faults are patched in
    // afterwards.
    std::vector<uint8_t> planes = Bmp(1, 1, 24, 0, row8);
    Put16(planes, 26, 2);
    EXPECT_FALSE(BmpHeaderAcceptable(planes.data(), planes.size()));
    std::vector<uint8_t> offset = Bmp(1, 1, 24, 0, row8);
    // Far past the end of this 86-byte file.
    Put32(offset, 10, 100000);
    EXPECT_FALSE(BmpHeaderAcceptable(offset.data(), offset.size()));
}

TEST(BmpFiles, FilesThatAreNotPicturesGiveNothing) {
    // A writable array, as mkdtemp replaces the X's in place.
    char folder[] = "/tmp/mivara-bmp-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string base = folder;
    EXPECT_EQ(LoadBmpFile(base + "/missing.bmp"), nullptr);
    ASSERT_EQ(mkfifo((base + "/pipe.bmp").c_str(), 0600), 0);  // reading it would wait forever
    EXPECT_EQ(LoadBmpFile(base + "/pipe.bmp"), nullptr);
    EXPECT_EQ(LoadBmpFile(base), nullptr);  // a folder
    // The counterpart to the nulls above: a real picture in the same folder loads, so the path was
    // not what made them fail.
    const std::vector<uint8_t> good = Bmp(1, 1, 24, 0, {0, 0, 7, 0});
    FILE* f = std::fopen((base + "/good.bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(good.data(), 1, good.size(), f);
    // Closing flushes the buffered bytes, so the loader finds the whole file.
    std::fclose(f);
    SDL_Surface* s = LoadBmpFile(base + "/good.bmp");
    EXPECT_NE(s, nullptr);
    SDL_FreeSurface(s);
    // rmdir removes only an empty folder, so both entries go first.
    for (const char* name : {"/pipe.bmp", "/good.bmp"}) unlink((base + name).c_str());
    rmdir(folder);
}

}  // namespace
