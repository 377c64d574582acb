#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "GraphicsResult.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;
class CDisplayDevice;

// One off-screen picture. The pixels live in memory (32 bits per pixel, 0x00RRGGBB), so a
// lost or re-created renderer never loses them; the texture the renderer draws from is made
// from them on first use and made again whenever the pixels, the key or the renderer change.
// A colour key is a pixel value of this format: every blit leaves pixels of that value
// transparent. Window thread only. Not copyable.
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

    // The texture the device's renderer draws this picture from; null on failure.
    SDL_Texture* TextureFor(CDisplayDevice& device);

private:
    void DropTexture();

    SDL_Surface* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool keyed = false;
    uint32_t keyValue = 0;
    uint64_t version = 0;

    SDL_Texture* texture = nullptr;
    // Alive while the renderer that made the texture is: a texture of a destroyed renderer
    // died with it and is only forgotten.
    std::weak_ptr<void> textureRenderer;
    uint64_t textureGeneration = 0;  // the device reset it was made after
    uint64_t textureVersion = 0;
};
