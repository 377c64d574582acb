#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDisplayDevice;
class CDrawSurface;
class CMessageBoxes;

// Decoded pictures on their way into a surface: rows bottom-up (the first row of `data` is
// the picture's bottom row), 3 bytes per pixel blue, green, red, each row padded to a
// multiple of 4 bytes.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;

    static size_t RowSize(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3); }
    size_t RowSize() const { return RowSize(width); }
    // Pixel (x, y) counted from the top of the picture.
    const uint8_t* At(int x, int y) const { return &data[(height - 1 - y) * RowSize() + x * 3]; }
};

// Pictures wider or taller than this are refused.
constexpr int MAX_PICTURE_SIDE = 16384;
// BMP pictures of more pixels than this are refused (a screen of 4096 × 2048): a skin's
// largest picture is its background, the size of the screen.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t(1) << 23;

// Decodes the file (by the last three characters of the name, without case: "jpg" JPEG,
// anything else Netpbm) into `target`. 1 when a picture was made; 0 leaves it empty.
int LoadImageFile(CDisplayDevice* device, const std::string& path, CDrawSurface& target);

// JPEG through libjpeg, colour (RGB) or grey; none for a file that cannot be read, is
// damaged or cut short, too large, or not 1 or 3 components. A failure of the library posts
// its own message under the caption "JPEG Fatal Error" to `boxes` (when given), once.
std::optional<PixelBuffer> DecodeJpeg(const std::string& path, CMessageBoxes* boxes);
std::optional<PixelBuffer> DecodeJpegData(const uint8_t* data, size_t size, CMessageBoxes* boxes);

// Netpbm P2, P3, P5 and P6 (grey / colour, plain / raw); samples scaled to 0..255 as
// (v * 255 + maxval / 2) / maxval. Any other format, a bad header, a sample above maxval
// or missing data gives none, quietly.
std::optional<PixelBuffer> DecodeNetpbm(const std::string& path);
std::optional<PixelBuffer> DecodeNetpbmData(const uint8_t* data, size_t size);

// Copies the buffer into `target`, replacing its picture. Fails on an empty buffer.
bool BuildSurface(CDisplayDevice* device, const PixelBuffer& buffer, CDrawSurface& target);
