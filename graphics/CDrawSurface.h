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
    // No pixel is left transparent by a blit: unkeyed, or keyed by a value no pixel has.
    bool Opaque() const;
    uint32_t KeyValue() const { return keyValue; }
    // Direct pixel access (tests, decoders): 0x00RRGGBB, `Pitch()` bytes per row.
    SDL_Surface* Pixels() const { return pixels; }
    uint32_t PixelAt(int x, int y) const;  // 0xFFFFFFFF outside
    // Takes ownership of `surface`, converted to this picture's format.
    GfxResult Adopt(SDL_Surface* surface);
    // Call after writing into Pixels() directly, so the next blit sees the change.
    void Touch() { version = NextVersion(); }
    // Changes with every change of the pixels, the size or the key, and is never the same
    // for two pictures: a frame that copies the same picture at the same version to the
    // same place shows the same pixels there.
    uint64_t Version() const { return version; }

    // For an SDL blit at the picture's own size: for a keyed picture a run-length copy that
    // skips the transparent runs (made again after every change), else the pixels
    // themselves. The display's own blits copy from run tables kept beside these.
    SDL_Surface* FastSource();
    // For an SDL blit scaled to w x h: a small picture keeps its scaled copies (a pulsing
    // block comes back to the same sizes again and again); others are scaled as they are
    // copied (null: scale Pixels()).
    SDL_Surface* ScaledSource(int w, int h);

private:
    friend class CDisplayDevice;

    // A keyed picture's opaque pixels, row by row: spans[rowStart[y] .. rowStart[y + 1])
    // are the runs of row y that a blit copies; the transparent ones are never touched.
    // When no row has more than one run, spans[y] is row y's run (length 0: none) and
    // rowStart is empty.
    struct Span {
        int32_t x, length;
    };
    struct RunTable {
        std::vector<uint32_t> rowStart;
        std::vector<Span> spans;
        bool oneRunPerRow = false;
        void Build(const SDL_Surface* source, uint32_t key);
        void Clear();
    };

    // Pictures up to this many pixels keep scaled copies, at most this many sizes each.
    static constexpr int SCALED_CACHE_MAX_PIXELS = 64 * 64;
    static constexpr size_t SCALED_CACHE_MAX_SIZES = 128;
    struct Scaled {
        int w, h;
        SDL_Surface* surface;
        RunTable runs;  // filled when the picture is keyed
    };

    // Copies the picture at w x h to (x, y) of `target` (a 32-bit surface of this format
    // that holds the whole rectangle): at its own size, or from a kept scaled copy; only
    // the part inside `clip` (target coordinates) when one is given. False when no such
    // copy can be kept; the caller then scales Pixels() itself.
    bool CopyTo(SDL_Surface* target, int x, int y, int w, int h, const GfxRect* clip = nullptr);
    static uint64_t NextVersion();
    // The kept copy at w x h, made on first use; null when it cannot be kept.
    Scaled* FindScaled(int w, int h);
    void DropRuns();
    void DropScaled();

    std::vector<Scaled> scaled;
    uint64_t scaledVersion = 0;

    SDL_Surface* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool keyed = false;
    uint32_t keyValue = 0;
    uint64_t version = 0;

    SDL_Surface* runs = nullptr;  // FastSource's run-length copy
    uint64_t runsVersion = 0;
    RunTable ownRuns;  // the runs of the picture at its own size
    uint64_t ownRunsVersion = ~uint64_t{0};
    mutable bool opaque = false;  // Opaque(), worked out once per change of the pixels
    mutable uint64_t opaqueVersion = ~uint64_t{0};
};
