/*
 * Picks a decoder by file name and copies its bottom-up, three-byte rows into a 32-bit surface,
 * top row first. The target is released beforehand, so a failed decode leaves it without a
 * picture.
 */
#include "ImageFiles.h"

#include <SDL.h>
#include <strings.h>

#include "CDisplayDevice.h"
#include "CDrawSurface.h"

int LoadImageFile(CDisplayDevice* device, const std::string& path, CDrawSurface& target) {
    target.Release();
    // The length check keeps the pointer inside short names; "a.jpeg" ends in "peg" and goes to
    // the Netpbm decoder.
    const bool jpeg = path.size() >= 3 && strcasecmp(path.c_str() + path.size() - 3, "jpg") == 0;
    std::optional<PixelBuffer> buffer;
    if (jpeg)
        buffer = DecodeJpeg(path, device ? &device->MessageBoxes() : nullptr);
    else
        buffer = DecodeNetpbm(path);
    if (!buffer) return 0;
    return BuildSurface(device, *buffer, target) ? 1 : 0;
}

bool BuildSurface(CDisplayDevice* device, const PixelBuffer& buffer, CDrawSurface& target) {
    if (buffer.width <= 0 || buffer.height <= 0 ||
        buffer.data.size() < buffer.RowSize() * static_cast<size_t>(buffer.height))
        return false;
    if (GfxFailed(target.Create(device, buffer.width, buffer.height))) return false;
    SDL_Surface* s = target.Pixels();
    for (int y = 0; y < buffer.height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        const uint8_t* in = buffer.At(0, y);
        // Blue, green, red bytes 1, 2, 3 become 0x030201.
        for (int x = 0; x < buffer.width; ++x, in += 3)
            out[x] = (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
    }
    target.Touch();
    return true;
}
