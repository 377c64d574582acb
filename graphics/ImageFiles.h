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

// The bounds of every picture reader (BMP, JPEG, Netpbm). A picture wider or taller than
// MAX_PICTURE_SIDE, or of more pixels than MAX_PICTURE_PIXELS (a screen of 4096 × 2048: a
// skin's largest picture is its background, the size of the screen), is refused from its
// header, before anything is made for its pixels; a file larger than MAX_PICTURE_FILE_BYTES
// is not read at all.
constexpr int MAX_PICTURE_SIDE = 16384;
constexpr int64_t MAX_PICTURE_PIXELS = int64_t(1) << 23;
constexpr size_t MAX_PICTURE_FILE_BYTES = 64u << 20;
bool PictureSizeAllowed(int64_t width, int64_t height);

// The size a picture file's header gives (each a format's own reader); false when the file
// cannot be read or is not of that format.
bool JpegPictureSize(const std::string& path, int64_t& width, int64_t& height);
bool NetpbmPictureSize(const std::string& path, int64_t& width, int64_t& height);
bool BmpPictureSize(const std::string& path, int64_t& width, int64_t& height);
// Why a picture file breaks the bounds above ("is larger than 64 MB", "is 16384 x 16384
// pixels, more than..."), from its size and header alone; "" when it keeps them or cannot be
// read (a missing or damaged picture is simply not drawn). By the name's ending as
// LoadImageFile and the BMP reader choose: ".bmp" BMP, "jpg" JPEG, anything else Netpbm.
std::string PictureBoundBroken(const std::string& path);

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
