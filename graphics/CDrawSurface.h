#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsResult.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;
class CDisplayDevice;

// One off-screen picture. The pixels live in memory (32 bits per pixel, 0x00RRGGBB), like
// the display's back buffer, so a lost or re-created renderer never loses them. A colour key
// is a pixel value of this format: every blit leaves pixels of that value transparent.
// Window thread only. Not copyable.
class CDrawSurface {
public:
    CDrawSurface() = default;
    ~CDrawSurface();
    CDrawSurface(const CDrawSurface&) = delete;
    CDrawSurface& operator=(const CDrawSurface&) = delete;

    // A black picture of width x height (both above 0). The device may be null.
    GfxResult Create(CDisplayDevice* device, int width, int height);
    // Copies `bitmap` (any SDL format) from (sx, sy, sw, sh) into the whole picture,
    // stretching as needed; sw or sh of 0 means the bitmap's own width or height.
    GfxResult DrawBitmap(SDL_Surface* bitmap, int sx, int sy, int sw, int sh);
    // Loads the BMP file again and draws it at its own size into the picture.
    GfxResult ReloadBitmap(const std::string& path);
    // Writes `text` with `font` at (x, y) on an opaque rectangle of the background colour.
    // Colours are red + 256 green + 65536 blue. A null font uses the default face.
    GfxResult DrawText(TTF_Font* font, const std::string& text, int x, int y, int32_t background,
                       int32_t foreground);
    // The pixel value of `colour` in this picture's format; for NO_COLOUR the value of the
    // top-left pixel. 0xFFFFFFFF when the picture has no pixels.
    uint32_t ConvertColour(int32_t colour) const;
    // Makes the pixels of `colour` transparent in every later blit.
    GfxResult SetColourKey(int32_t colour);
    void Release();

    bool HasPixels() const { return pixels != nullptr; }
    int Width() const { return width; }
    int Height() const { return height; }
    bool Keyed() const { return keyed; }
    uint32_t KeyValue() const { return keyValue; }
    // Direct pixel access (tests, decoders): 0x00RRGGBB, `Pitch()` bytes per row.
    SDL_Surface* Pixels() const { return pixels; }
    uint32_t PixelAt(int x, int y) const;  // 0xFFFFFFFF outside
    // Takes ownership of `surface`, converted to this picture's format.
    GfxResult Adopt(SDL_Surface* surface);
    // Call after writing into Pixels() directly, so the next blit sees the change.
    void Touch() { ++version; }

    // What an unscaled blit copies from: for a keyed picture a run-length copy that skips
    // the transparent runs (made again after every change), else the pixels themselves.
    SDL_Surface* FastSource();
    // What a blit scaled to w x h copies from: a small picture keeps its scaled copies (a
    // pulsing block comes back to the same sizes again and again); others are scaled as
    // they are copied (null: scale Pixels()).
    SDL_Surface* ScaledSource(int w, int h);

private:
    void DropRuns();

    // Pictures up to this many pixels keep scaled copies, at most this many sizes each.
    static constexpr int SCALED_CACHE_MAX_PIXELS = 64 * 64;
    static constexpr size_t SCALED_CACHE_MAX_SIZES = 128;
    struct Scaled {
        int w, h;
        SDL_Surface* surface;
    };
    std::vector<Scaled> scaled;
    uint64_t scaledVersion = 0;

    SDL_Surface* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool keyed = false;
    uint32_t keyValue = 0;
    uint64_t version = 0;

    SDL_Surface* runs = nullptr;
    uint64_t runsVersion = 0;
};
