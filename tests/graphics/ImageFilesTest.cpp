/*
 * Checks the JPEG and Netpbm decoders, and the loading of a picture file into a surface, against
 * pictures built in memory. JPEG samples pass through EncodeJpeg and WriteFile to disk before a
 * decoder reads them, while the Netpbm helper hands a string's bytes straight to its decoder.
 * Results are read back through ExpectBgr in picture coordinates, or from the buffer's raw bytes
 * where row order and padding matter. The fixture's `boxes` gathers the messages a user would see,
 * so the JPEG tests check those as well as the pixels. The last test needs no fixture and decodes
 * the seed files of the source tree.
 */
#include "ImageFiles.h"

#include <cstdio>
#include <string>
#include <fstream>
#include <filesystem>

#include "CDrawSurface.h"
#include "GfxFixture.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// Encodes a w x h picture with libjpeg: 3 components (r, g, b per pixel) or 1 (grey).
std::string EncodeJpeg(int w, int h, int components, const std::vector<uint8_t>& samples) {
    // The error manager goes in before jpeg_create_compress, which may already report through it.
    // The standard one exits the process on a fatal error, so an encode that fails ends the whole
    // test program.
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0 libjpeg allocates the output itself. The buffer stays the
    // caller's: jpeg_destroy_compress does not release it, hence the free at the end.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are packed without padding: row 2 of a 16-pixel RGB picture starts at sample 2 * 16
        // * 3 = 96. jpeg_write_scanlines advances next_scanline, which is what ends the loop.
        JSAMPROW row = const_cast<JSAMPLE*>(&samples[info.next_scanline * w * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // `out` and `size` are final only after jpeg_finish_compress has flushed the last bytes.
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// Builds binary data from plain numbers. Bytes are appended one at a time, so a 0 is kept instead
// of ending the string.
std::string Raw(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::optional<PixelBuffer> Netpbm(const std::string& bytes) {
    return DecodeNetpbmData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Colours are given as red, green, blue but lie in memory as blue, green, red, so p[0] is held
// against `bl`. The y passed to At counts from the top of the picture, although the rows are
// stored bottom-up.
void ExpectBgr(const PixelBuffer& b, int x, int y, int r, int g, int bl, int tolerance = 0) {
    const uint8_t* p = b.At(x, y);
    EXPECT_NEAR(p[0], bl, tolerance) << x << "," << y;
    EXPECT_NEAR(p[1], g, tolerance) << x << "," << y;
    EXPECT_NEAR(p[2], r, tolerance) << x << "," << y;
}

using ImageFilesTest = GfxTest;

TEST_F(ImageFilesTest, JpegColourAndGreyComeOutBottomUpInBlueGreenRed) {
    // 16 x 16: top half red, bottom half blue.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) rgb.insert(rgb.end(), {uint8_t(y < 8 ? 255 : 0), 0, uint8_t(y < 8 ? 0 : 255)});
    const auto colour = DecodeJpeg(WriteFile("c.jpg", EncodeJpeg(16, 16, 3, rgb)), &boxes);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->width, 16);
    EXPECT_EQ(colour->height, 16);
    // JPEG is lossy even at quality 100, hence the tolerance; rows 2 and 13 also keep clear of the
    // edge at row 8, where colours may blend.
    ExpectBgr(*colour, 4, 2, 255, 0, 0, 8);
    ExpectBgr(*colour, 4, 13, 0, 0, 255, 8);
    // Buffer row 0 is the picture's bottom row.
    EXPECT_NEAR(colour->data[0], 255, 8);

    std::vector<uint8_t> grey(16 * 16);
    // i % 16 is the column: sample 93 is x 13, y 5 and gets 200.
    for (int i = 0; i < 16 * 16; ++i) grey[i] = (i % 16) < 8 ? 40 : 200;
    const auto g = DecodeJpeg(WriteFile("g.JPG", EncodeJpeg(16, 16, 1, grey)), &boxes);
    ASSERT_TRUE(g);
    ExpectBgr(*g, 2, 5, 40, 40, 40, 4);
    ExpectBgr(*g, 13, 5, 200, 200, 200, 4);
    const uint8_t* p = g->At(13, 5);
    // The tolerance alone would let the channels differ; a grey picture must give three equal
    // bytes.
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    EXPECT_EQ(boxes.Count(), 0u);

    CDrawSurface surface;
    ASSERT_EQ(LoadImageFile(device.get(), WriteFile("s.JPG", EncodeJpeg(16, 16, 1, grey)), surface), 1);
    EXPECT_EQ(surface.Width(), 16);
    EXPECT_EQ(surface.Height(), 16);
}

TEST_F(ImageFilesTest, BadOrTruncatedJpegShowsTheFatalErrorOnceAndStaysEmpty) {
    std::vector<uint8_t> rgb(32 * 32 * 3, 128);
    const std::string whole = EncodeJpeg(32, 32, 3, rgb);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.jpg", whole.substr(0, whole.size() / 2)},
        {"header.jpg", whole.substr(0, 20)},
        {"empty.jpg", ""},
        {"text.jpg", "this is not a picture"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the single box counted below belongs to this file.
        boxes.Clear();
        CDrawSurface surface;
        EXPECT_EQ(LoadImageFile(device.get(), WriteFile(c.name, c.bytes), surface), 0) << c.name;
        EXPECT_FALSE(surface.HasPixels());
        EXPECT_EQ(surface.Width(), 0);
        const auto shown = boxes.Pending();
        // Stops the test if no box came, because shown[0] is read next.
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].caption, "JPEG Fatal Error");
        EXPECT_FALSE(shown[0].text.empty());
    }
    // A file that is not there shows nothing.
    boxes.Clear();
    EXPECT_FALSE(DecodeJpeg("/nonexistent/x.jpg", &boxes));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ImageFilesTest, OversizedPicturesAreRefused) {
    // One sample more than the longest side allowed. The 16384-wide picture reads the same vector
    // and leaves the last sample out.
    std::vector<uint8_t> wide(16385, 7);
    EXPECT_FALSE(DecodeJpeg(WriteFile("wide.jpg", EncodeJpeg(16385, 1, 1, wide)), &boxes));
    EXPECT_TRUE(DecodeJpeg(WriteFile("ok.jpg", EncodeJpeg(16384, 1, 1, wide)), &boxes));
    EXPECT_FALSE(Netpbm("P5 16385 1 255\n" + std::string(16385, '\x07')));
    EXPECT_TRUE(Netpbm("P5 16384 1 255\n" + std::string(16384, '\x07')));
    // A header promising more than the file holds is refused before anything is made.
    EXPECT_FALSE(Netpbm("P6 16384 16384 255\n" + std::string(30, '\x07')));
    // Sides within bounds, but more pixels than a picture may have (a screen of 4096 x 2048).
    std::vector<uint8_t> tall(4096 * 2049, 7);
    // 4096 x 2048 is 8388608 pixels; one more row goes over. The file itself is complete, so only
    // its size can be the ground for refusal.
    EXPECT_FALSE(DecodeJpeg(WriteFile("many.jpg", EncodeJpeg(4096, 2049, 1, tall)), &boxes));
    EXPECT_TRUE(DecodeJpeg(WriteFile("most.jpg", EncodeJpeg(4096, 2048, 1, tall)), &boxes));
    EXPECT_FALSE(Netpbm("P5 4096 2049 255\n" + std::string(4096 * 2049, '\x07')));
    EXPECT_TRUE(Netpbm("P5 4096 2048 255\n" + std::string(4096 * 2048, '\x07')));
}

TEST(Netpbm, EveryFormatGivesTheSamePicture) {
    // 2 x 2: red, green / blue, white in colour; 0, 255 / 128, 64 in grey.
    const char* colours[] = {
        "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  255 255 255\n",
        "P3 # comment\n2 2 255 255 0 0 0 255 0 0 0 255 255 255 255",
    };
    // The two texts differ in layout only: a comment runs to the end of its line, and blanks and
    // newlines separate numbers alike.
    for (const char* text : colours) {
        auto b = Netpbm(text);
        ASSERT_TRUE(b) << text;
        ExpectBgr(*b, 0, 0, 255, 0, 0);
        ExpectBgr(*b, 1, 0, 0, 255, 0);
        ExpectBgr(*b, 0, 1, 0, 0, 255);
        ExpectBgr(*b, 1, 1, 255, 255, 255);
    }
    auto raw = Netpbm("P6 2 2 255\n" + Raw({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
    ASSERT_TRUE(raw);
    ExpectBgr(*raw, 1, 0, 0, 255, 0);
    ExpectBgr(*raw, 0, 1, 0, 0, 255);
    // Above maxval 255 each sample takes two bytes: 128, 128 is 32896, or 128 * 257, and scales
    // back to 128 since 65535 is 255 * 257.
    for (const std::string& grey : {std::string("P2 2 2 255 0 255 128 64"),
                                    "P5 2 2 255\n" + Raw({0, 255, 128, 64}),
                                    "P5 2 2 65535\n" + Raw({0, 0, 255, 255, 128, 128, 64, 64})}) {
        auto b = Netpbm(grey);
        ASSERT_TRUE(b) << grey;
        ExpectBgr(*b, 0, 0, 0, 0, 0);
        ExpectBgr(*b, 1, 0, 255, 255, 255);
        ExpectBgr(*b, 0, 1, 128, 128, 128);
        ExpectBgr(*b, 1, 1, 64, 64, 64);
    }
}

TEST(Netpbm, SamplesAreScaledToTheirMaxval) {
    // 255 / 15 is 17, so sample 8 becomes 136 and sample 1 becomes 17.
    auto b = Netpbm("P2 4 1 15 15 8 0 1");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->At(0, 0)[0], 255);
    EXPECT_EQ(b->At(1, 0)[0], 136);
    EXPECT_EQ(b->At(2, 0)[0], 0);
    EXPECT_EQ(b->At(3, 0)[0], 17);  // (255 + 7) / 15
}

TEST(Netpbm, FivePixelRowsArePaddedToSixteenBytes) {
    std::string data;
    // Red is 10 plus the pixel's index, so a red byte tells which pixel of the file it came from.
    for (int i = 0; i < 10; ++i) data += Raw({10 + i, 20, 30});
    auto b = Netpbm("P6 5 2 255\n" + data);
    ASSERT_TRUE(b);
    // Five pixels take 15 bytes, rounded up to the next multiple of four.
    EXPECT_EQ(b->RowSize(), 16u);
    ASSERT_EQ(b->data.size(), 32u);
    // Bottom row first: pixel (0, 1) is the sixth pixel of the file, at the buffer's start.
    EXPECT_EQ(b->data[0], 30);
    EXPECT_EQ(b->data[2], 15);
    EXPECT_EQ(b->data[15], 0);  // padding
    // The second stored row starts at byte 16 and is the picture's top row; its first red byte is
    // that of pixel 0.
    EXPECT_EQ(b->data[16 + 2], 10);
    EXPECT_EQ(PixelBuffer::RowSize(4), 12u);
    EXPECT_EQ(PixelBuffer::RowSize(1), 4u);
}

TEST(Netpbm, BadFilesAreRefused) {
    const std::string cases[] = {
        "",
        "P4 1 1\n\x80",                      // bitmaps are not read
        "P7 1 1 255\n\x01",
        "Q6 1 1 255\n\x01\x02\x03",
        "P6 0 1 255\n",                      // zero width
        "P6 1 0 255\n",
        "P6 1 1 0\n\x01\x02\x03",            // zero maxval
        "P6 1 1 70000\n\x01\x02\x03",
        "P6 1 1 255\n\x01\x02",              // cut short
        "P2 2 1 255 7",
        "P2 2 1 15 7 16",                    // above maxval
        "P5 1 1 15\n\x10",
        "P2 2 1 255 7 x",
        "P6 99999999999 1 255\n",
        "P6 1 1 255",                        // no raster at all
        "P2 1 1 255 -1",
    };
    // Raster bytes are held to maxval too: the \x10 in the P5 case is 16, one above its 15.
    for (const auto& c : cases) EXPECT_FALSE(Netpbm(c)) << c;
    EXPECT_FALSE(DecodeNetpbm("/nonexistent/p.ppm"));
}

}  // namespace

// The fuzzers start from these: a seed that no longer decodes would leave the fuzzer
// knocking at the header.
TEST(FuzzSeeds, EveryJpegAndNetpbmSeedDecodes) {
    namespace fs = std::filesystem;
    // Guards against empty folders, over which the loops would pass without checking anything.
    size_t seen = 0;
    for (const char* folder : {"jpeg", "netpbm"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(MIVARA_SOURCE_DIR) / "fuzz/corpus" / folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            CMessageBoxes boxes;
            // The folder's name picks the decoder. It is made a std::string because comparing two
            // char pointers would compare addresses.
            const auto picture = std::string(folder) == "jpeg" ? DecodeJpegData(data, bytes.size(), &boxes)
                                                               : DecodeNetpbmData(data, bytes.size());
            EXPECT_TRUE(picture && picture->width > 0 && picture->height > 0) << entry.path();
            ++seen;
        }
    }
    EXPECT_GT(seen, 0u);
}
