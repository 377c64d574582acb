#include "CDrawSurface.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "FontLibrary.h"
#include "Utf8Text.h"

namespace {
// Every picture of the game uses this one format, so a colour key is the same pixel value
// in every surface and in the back buffer's readings: 0x00RRGGBB.
constexpr Uint32 SURFACE_FORMAT = SDL_PIXELFORMAT_RGB888;

SDL_Colour ToSdl(int32_t c) {
    return SDL_Colour{static_cast<Uint8>(ColourRed(c)), static_cast<Uint8>(ColourGreen(c)),
                      static_cast<Uint8>(ColourBlue(c)), 255};
}
}  // namespace

CDrawSurface::~CDrawSurface() { Release(); }

void CDrawSurface::Release() {
    DropRuns();
    if (pixels) SDL_FreeSurface(pixels);
    pixels = nullptr;
    width = height = 0;
    keyed = false;
    keyValue = 0;
    ++version;
}

void CDrawSurface::DropRuns() {
    if (runs) SDL_FreeSurface(runs);
    runs = nullptr;
    for (const Scaled& s : scaled) SDL_FreeSurface(s.surface);
    scaled.clear();
}

GfxResult CDrawSurface::Create(CDisplayDevice*, int w, int h) {
    Release();
    if (w <= 0 || h <= 0) return GFX_INVALID_ARGUMENT;
    pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SURFACE_FORMAT);
    if (!pixels) return GFX_FAIL;
    SDL_FillRect(pixels, nullptr, 0);
    width = w;
    height = h;
    return GFX_OK;
}

GfxResult CDrawSurface::Adopt(SDL_Surface* surface) {
    if (!surface) return GFX_INVALID_ARGUMENT;
    SDL_Surface* converted = surface;
    if (surface->format->format != SURFACE_FORMAT) {
        converted = SDL_ConvertSurfaceFormat(surface, SURFACE_FORMAT, 0);
        SDL_FreeSurface(surface);
        if (!converted) return GFX_FAIL;
    }
    Release();
    SDL_SetColorKey(converted, SDL_FALSE, 0);
    pixels = converted;
    width = converted->w;
    height = converted->h;
    return GFX_OK;
}

GfxResult CDrawSurface::DrawBitmap(SDL_Surface* bitmap, int sx, int sy, int sw, int sh) {
    if (!bitmap || !pixels) return GFX_INVALID_ARGUMENT;
    if (sw == 0) sw = bitmap->w;
    if (sh == 0) sh = bitmap->h;
    SDL_Surface* source = SDL_ConvertSurfaceFormat(bitmap, SURFACE_FORMAT, 0);
    if (!source) return GFX_FAIL;
    SDL_SetColorKey(source, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect from{sx, sy, sw, sh};
    int rc;
    if (sw == width && sh == height)
        rc = SDL_BlitSurface(source, &from, pixels, nullptr);
    else
        rc = SDL_BlitScaled(source, &from, pixels, nullptr);
    SDL_FreeSurface(source);
    ++version;
    return rc == 0 ? GFX_OK : GFX_FAIL;
}

GfxResult CDrawSurface::ReloadBitmap(const std::string& path) {
    SDL_Surface* bitmap = SDL_LoadBMP(path.c_str());
    if (!bitmap) return GFX_FAIL;
    const GfxResult r = DrawBitmap(bitmap, 0, 0, bitmap->w, bitmap->h);
    SDL_FreeSurface(bitmap);
    return r;
}

GfxResult CDrawSurface::DrawText(TTF_Font* font, const std::string& text, int x, int y,
                                 int32_t background, int32_t foreground) {
    if (!pixels || text.empty()) return GFX_INVALID_ARGUMENT;
    fonts::FontRef fallback;
    if (!font) {
        fallback = fonts::DefaultFont();
        font = fallback.get();
        if (!font) return GFX_FAIL;
    }
    SDL_Surface* rendered =
        TTF_RenderUTF8_Shaded(font, utf8::Normalised(text).c_str(), ToSdl(foreground), ToSdl(background));
    if (!rendered) return GFX_FAIL;
    SDL_Rect where{x, y, rendered->w, rendered->h};
    SDL_FillRect(pixels, &where, SDL_MapRGB(pixels->format, ColourRed(background),
                                            ColourGreen(background), ColourBlue(background)));
    const int rc = SDL_BlitSurface(rendered, nullptr, pixels, &where);
    SDL_FreeSurface(rendered);
    ++version;
    return rc == 0 ? GFX_OK : GFX_FAIL;
}

uint32_t CDrawSurface::PixelAt(int x, int y) const {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    const auto* row = static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
}

uint32_t CDrawSurface::ConvertColour(int32_t colour) const {
    if (!pixels) return 0xFFFFFFFFu;
    if (colour == NO_COLOUR) return PixelAt(0, 0);
    return SDL_MapRGB(pixels->format, ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

GfxResult CDrawSurface::SetColourKey(int32_t colour) {
    if (!pixels) return GFX_INVALID_ARGUMENT;
    keyed = true;
    keyValue = ConvertColour(colour);
    SDL_SetColorKey(pixels, SDL_TRUE, keyValue);
    ++version;
    return GFX_OK;
}

SDL_Surface* CDrawSurface::FastSource() {
    if (!pixels || !keyed) return pixels;
    if (runs && runsVersion == version) return runs;
    DropRuns();
    runs = SDL_DuplicateSurface(pixels);
    if (!runs) return pixels;
    SDL_SetColorKey(runs, SDL_TRUE, keyValue);
    SDL_SetSurfaceRLE(runs, 1);
    runsVersion = version;
    return runs;
}

SDL_Surface* CDrawSurface::ScaledSource(int w, int h) {
    if (!pixels || w <= 0 || h <= 0 || width * height > SCALED_CACHE_MAX_PIXELS) return nullptr;
    if (scaledVersion != version) {
        for (const Scaled& s : scaled) SDL_FreeSurface(s.surface);
        scaled.clear();
        scaledVersion = version;
    }
    for (const Scaled& s : scaled)
        if (s.w == w && s.h == h) return s.surface;
    if (scaled.size() >= SCALED_CACHE_MAX_SIZES) return nullptr;
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SURFACE_FORMAT);
    if (!copy) return nullptr;
    // The same nearest-pixel scaling as a direct scaled copy, without the key on the way.
    SDL_SetColorKey(pixels, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(pixels, nullptr, copy, nullptr);
    if (keyed) {
        SDL_SetColorKey(pixels, SDL_TRUE, keyValue);
        SDL_SetColorKey(copy, SDL_TRUE, keyValue);
        SDL_SetSurfaceRLE(copy, 1);
    }
    scaled.push_back(Scaled{w, h, copy});
    return copy;
}
