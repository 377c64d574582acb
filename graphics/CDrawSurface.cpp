#include "CDrawSurface.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "CDisplayDevice.h"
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
    DropTexture();
    if (pixels) SDL_FreeSurface(pixels);
    pixels = nullptr;
    width = height = 0;
    keyed = false;
    keyValue = 0;
    ++version;
}

void CDrawSurface::DropTexture() {
    if (texture && !textureRenderer.expired()) SDL_DestroyTexture(texture);
    texture = nullptr;
    textureRenderer.reset();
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

SDL_Texture* CDrawSurface::TextureFor(CDisplayDevice& device) {
    SDL_Renderer* renderer = device.Renderer();
    if (!pixels || !renderer) return nullptr;
    const std::shared_ptr<void> alive = device.RendererToken();
    if (texture && !textureRenderer.expired() && textureRenderer.lock() == alive &&
        textureGeneration == device.Generation() && textureVersion == version)
        return texture;
    DropTexture();
    texture = SDL_CreateTextureFromSurface(renderer, pixels);
    if (!texture) return nullptr;
    textureRenderer = alive;
    textureGeneration = device.Generation();
    textureVersion = version;
    return texture;
}
