/*
 * Keeps a picture as a 32-bit SDL surface and copies it to a target, leaving out the pixels that
 * equal its colour key. Drawing, keying and releasing each take a new number from one shared
 * counter, and the data worked out from the pixels (run tables, scaled copies, the run-length
 * copy, the opaque answer) remembers the number it was made at. A mismatch makes it again at its
 * next use, so code that writes pixels directly must change the version too. CopyTo picks the
 * picture or a scaled copy, cuts it to the clip, then copies whole rows or just the opaque runs.
 */
#include "CDrawSurface.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "BmpFiles.h"
#include "FallbackText.h"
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

const uint32_t* RowOf(const SDL_Surface* s, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
}

// One run of pixels. The runs of the game's pictures are short (a block row is 24 pixels,
// a glyph's stroke a few), where a library memcpy spends more on choosing its method than
// on copying: blocks of 16, 8 or 4 pixels, the last block overlapping the one before it
// instead of copying the odd pixels one by one.
inline void CopyRun(uint32_t* to, const uint32_t* from, int n) {
    // Leaves 17 to 32 pixels for the two-block case below: with n = 50, blocks go at 0 and 16, i
    // stops at 32 and 18 pixels remain.
    if (n > 32) {
        int i = 0;
        for (; i < n - 32; i += 16) std::memcpy(to + i, from + i, 64);
        to += i, from += i, n -= i;
    }
    // Two blocks cover any length from 16 to 32: for 24 pixels they are 0..15 and 8..23.
    if (n >= 16) {
        std::memcpy(to, from, 64);
        std::memcpy(to + n - 16, from + n - 16, 64);
    } else if (n >= 8) {
        std::memcpy(to, from, 32);
        std::memcpy(to + n - 8, from + n - 8, 32);
    } else if (n >= 4) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 4, from + n - 4, 16);
    } else {
        // At most three pixels are left here. A length of 0 copies nothing, which the empty rows
        // of a one-run-per-row table rely on.
        for (int i = 0; i < n; ++i) to[i] = from[i];
    }
}
}  // namespace

// Walks each row by turns over key pixels and other pixels, and records a run for each stretch of
// the latter. With K as the key, a row K K A A K B gives the runs {2, 2} and {5, 1}.
void CDrawSurface::RunTable::Build(const SDL_Surface* source, uint32_t key) {
    Clear();
    rowStart.reserve(static_cast<size_t>(source->h) + 1);
    for (int y = 0; y < source->h; ++y) {
        rowStart.push_back(static_cast<uint32_t>(spans.size()));
        const uint32_t* row = RowOf(source, y);
        int x = 0;
        while (x < source->w) {
            while (x < source->w && row[x] == key) ++x;
            const int start = x;
            while (x < source->w && row[x] != key) ++x;
            if (x > start) spans.push_back(Span{start, x - start});
        }
    }
    // One entry more than there are rows, so that rowStart[y + 1] also ends the last row.
    rowStart.push_back(static_cast<uint32_t>(spans.size()));
    // A block's rows are one run each (or none): those are kept one per row, and a blit
    // goes down the rows without looking up where each row's runs are.
    oneRunPerRow = true;
    for (int y = 0; y < source->h && oneRunPerRow; ++y)
        oneRunPerRow = rowStart[y + 1] - rowStart[y] <= 1;
    if (!oneRunPerRow) return;
    // Rows without a run keep {0, 0}, so the index stays the row number. Run counts of 1, 0, 1
    // (rowStart 0, 1, 1, 2) become first run, {0, 0}, second run.
    std::vector<Span> perRow(static_cast<size_t>(source->h), Span{0, 0});
    for (int y = 0; y < source->h; ++y)
        if (rowStart[y + 1] > rowStart[y]) perRow[y] = spans[rowStart[y]];
    spans.swap(perRow);
    rowStart.clear();
}

void CDrawSurface::RunTable::Clear() {
    rowStart.clear();
    spans.clear();
    oneRunPerRow = false;
}

CDrawSurface::~CDrawSurface() { Release(); }

// Can be called repeatedly, as the pointers are nulled. It also drops the key, so a picture filled
// again by Create or Adopt starts unkeyed.
void CDrawSurface::Release() {
    DropRuns();
    DropScaled();
    ownRuns.Clear();
    if (pixels) SDL_FreeSurface(pixels);
    pixels = nullptr;
    width = height = 0;
    keyed = false;
    keyValue = 0;
    version = NextVersion();
}

void CDrawSurface::DropRuns() {
    if (runs) SDL_FreeSurface(runs);
    runs = nullptr;
}

void CDrawSurface::DropScaled() {
    // The entries hold plain pointers, so clearing the list alone would leak the surfaces.
    for (const Scaled& s : scaled) SDL_FreeSurface(s.surface);
    scaled.clear();
}

GfxResult CDrawSurface::Create(CDisplayDevice*, int w, int h) {
    // Comes before the size check, so a call with a bad size still empties the picture.
    Release();
    if (w <= 0 || h <= 0) return GFX_INVALID_ARGUMENT;
    pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SURFACE_FORMAT);
    if (!pixels) return GFX_FAIL;
    SDL_FillRect(pixels, nullptr, 0);
    width = w;
    height = h;
    return GFX_OK;
}

// A surface that isn't null is consumed even on failure: when the conversion fails it is freed,
// and this picture keeps its old contents.
GfxResult CDrawSurface::Adopt(SDL_Surface* surface) {
    if (!surface) return GFX_INVALID_ARGUMENT;
    SDL_Surface* converted = surface;
    if (surface->format->format != SURFACE_FORMAT) {
        converted = SDL_ConvertSurfaceFormat(surface, SURFACE_FORMAT, 0);
        SDL_FreeSurface(surface);
        if (!converted) return GFX_FAIL;
    }
    Release();
    // The surface may bring a key of its own, which would disagree with `keyed`, just reset by
    // Release.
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
    // Works on a converted copy, so the key and blend mode can be switched off without changing
    // the caller's bitmap. Left on, they could leave old pixels of the picture showing through.
    SDL_Surface* source = SDL_ConvertSurfaceFormat(bitmap, SURFACE_FORMAT, 0);
    if (!source) return GFX_FAIL;
    SDL_SetColorKey(source, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect from{sx, sy, sw, sh};
    int rc;
    // SDL_BlitSurface doesn't stretch, so it serves only when the source rectangle has exactly the
    // picture's size.
    if (sw == width && sh == height)
        rc = SDL_BlitSurface(source, &from, pixels, nullptr);
    else
        rc = SDL_BlitScaled(source, &from, pixels, nullptr);
    SDL_FreeSurface(source);
    version = NextVersion();
    return rc == 0 ? GFX_OK : GFX_FAIL;
}

// The picture must already have pixels, and it keeps its size and key: a file of other dimensions
// is stretched to fit by DrawBitmap.
GfxResult CDrawSurface::ReloadBitmap(const std::string& path) {
    SDL_Surface* bitmap = LoadBmpFile(path);
    if (!bitmap) return GFX_FAIL;
    const GfxResult r = DrawBitmap(bitmap, 0, 0, bitmap->w, bitmap->h);
    SDL_FreeSurface(bitmap);
    return r;
}

GfxResult CDrawSurface::DrawText(TTF_Font* font, const std::string& text, int x, int y,
                                 int32_t background, int32_t foreground) {
    if (!pixels || text.empty()) return GFX_INVALID_ARGUMENT;
    // Declared outside the `if` so that the reference lasts until the text has been rendered.
    fonts::FontRef fallback;
    if (!font) {
        fallback = fonts::DefaultFont();
        font = fallback.get();
        if (!font) return GFX_FAIL;
    }
    SDL_Surface* rendered = fonts::RenderShaded(font, text, ToSdl(foreground), ToSdl(background));
    if (!rendered) return GFX_FAIL;
    SDL_Rect where{x, y, rendered->w, rendered->h};
    SDL_FillRect(pixels, &where, SDL_MapRGB(pixels->format, ColourRed(background),
                                            ColourGreen(background), ColourBlue(background)));
    const int rc = SDL_BlitSurface(rendered, nullptr, pixels, &where);
    SDL_FreeSurface(rendered);
    version = NextVersion();
    return rc == 0 ? GFX_OK : GFX_FAIL;
}

uint32_t CDrawSurface::PixelAt(int x, int y) const {
    // Can't be confused with a real pixel, since the mask below keeps those at 0x00FFFFFF or less.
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
    // For NO_COLOUR the top-left pixel is read now. Drawing over the picture later doesn't change
    // the key value.
    keyValue = ConvertColour(colour);
    SDL_SetColorKey(pixels, SDL_TRUE, keyValue);
    version = NextVersion();
    return GFX_OK;
}

SDL_Surface* CDrawSurface::FastSource() {
    if (!pixels || !keyed) return pixels;
    if (runs && runsVersion == version) return runs;
    DropRuns();
    runs = SDL_DuplicateSurface(pixels);
    // Without the copy the blit still works, because `pixels` carries the same key.
    if (!runs) return pixels;
    SDL_SetColorKey(runs, SDL_TRUE, keyValue);
    // Set on the duplicate only: SDL wants a run-length surface locked before its pixels are read,
    // and CopyTo, PixelAt and Opaque read `pixels` directly.
    SDL_SetSurfaceRLE(runs, 1);
    runsVersion = version;
    return runs;
}

SDL_Surface* CDrawSurface::ScaledSource(int w, int h) {
    Scaled* s = FindScaled(w, h);
    return s ? s->surface : nullptr;
}

// The pointer holds only until the next call, which may drop the copies or move them as the list
// grows.
CDrawSurface::Scaled* CDrawSurface::FindScaled(int w, int h) {
    // The limit is on the picture's own area, not on w x h: 64 x 64 (4096 pixels) is kept, 65 x 64
    // (4160) is not.
    if (!pixels || w <= 0 || h <= 0 || width * height > SCALED_CACHE_MAX_PIXELS) return nullptr;
    if (scaledVersion != version) {
        DropScaled();
        scaledVersion = version;
    }
    for (Scaled& s : scaled)
        if (s.w == w && s.h == h) return &s;
    // When the list is full, sizes already in it are still found. New ones are refused until a
    // change of version empties it.
    if (scaled.size() >= SCALED_CACHE_MAX_SIZES) return nullptr;
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SURFACE_FORMAT);
    if (!copy) return nullptr;
    // The same nearest-pixel scaling as a direct scaled copy, without the key on the way.
    SDL_SetColorKey(pixels, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
    // Key-coloured pixels have to arrive in the copy, where its own key and run table look for
    // them. Skipped, they would stay black and be drawn with any key but black.
    SDL_BlitScaled(pixels, nullptr, copy, nullptr);
    Scaled entry{w, h, copy, {}};
    if (keyed) {
        // Put back for SDL blits that use `pixels` itself.
        SDL_SetColorKey(pixels, SDL_TRUE, keyValue);
        SDL_SetColorKey(copy, SDL_TRUE, keyValue);
        entry.runs.Build(copy, keyValue);
    }
    scaled.push_back(std::move(entry));
    return &scaled.back();
}

uint64_t CDrawSurface::NextVersion() {
    // Window thread only, like every picture.
    static uint64_t last = 0;
    return ++last;
}

// True also when the clip leaves nothing to copy, so the caller doesn't go on to scale the picture
// itself.
bool CDrawSurface::CopyTo(SDL_Surface* target, int x, int y, int w, int h, const GfxRect* clip) {
    if (!pixels || SDL_MUSTLOCK(pixels)) return false;
    const SDL_Surface* source = pixels;
    const RunTable* table = nullptr;
    if (w == width && h == height) {
        if (keyed) {
            if (ownRunsVersion != version) {
                ownRuns.Build(pixels, keyValue);
                ownRunsVersion = version;
            }
            table = &ownRuns;
        }
    } else {
        const Scaled* s = FindScaled(w, h);
        if (!s) return false;
        source = s->surface;
        if (keyed) table = &s->runs;
    }
    // The rows and columns of the picture that land inside the clip.
    int row0 = 0, row1 = h, col0 = 0, col1 = w;
    // A picture 24 rows high at y = -10 with a clip top of 0 starts at its row 10. One 24 columns
    // wide at x = 90 with a clip right of 100 ends before its column 10.
    if (clip) {
        row0 = std::max(0, clip->top - y), row1 = std::min(h, clip->bottom - y);
        col0 = std::max(0, clip->left - x), col1 = std::min(w, clip->right - x);
        if (row0 >= row1 || col0 >= col1) return true;
    }
    const bool whole = row0 == 0 && row1 == h && col0 == 0 && col1 == w;
    const int toPitch = target->pitch, fromPitch = source->pitch;
    // Both pointers stand at the picture's column 0, not at col0: the row copy adds col0, and the
    // runs add their own x.
    auto* to = static_cast<uint8_t*>(target->pixels) + (y + row0) * toPitch + x * 4;
    const auto* from = static_cast<const uint8_t*>(source->pixels) + row0 * fromPitch;
    if (!table) {
        const size_t rowBytes = static_cast<size_t>(col1 - col0) * 4;
        for (int row = row0; row < row1; ++row, to += toPitch, from += fromPitch)
            std::memcpy(to + col0 * 4, from + col0 * 4, rowBytes);
        return true;
    }
    // Everything the walk reads is held in locals, which the copies cannot be taken to
    // overwrite.
    const Span* const spans = table->spans.data();
    auto copy = [whole, col0, col1](uint8_t* toRow, const uint8_t* fromRow, Span run) {
        if (!whole) {
            // With columns 8 to 24 visible, a run {4, 10} is cut to {8, 6}. A run wholly outside
            // is skipped.
            const int a = std::max(run.x, col0), b = std::min(run.x + run.length, col1);
            if (a >= b) return;
            run = Span{a, b - a};
        }
        CopyRun(reinterpret_cast<uint32_t*>(toRow) + run.x,
                reinterpret_cast<const uint32_t*>(fromRow) + run.x, run.length);
    };
    if (table->oneRunPerRow) {
        for (int row = row0; row < row1; ++row, to += toPitch, from += fromPitch)
            copy(to, from, spans[row]);
        return true;
    }
    // The rows' runs follow each other in the table: one walk over it, row by row.
    const uint32_t* const rowEnd = table->rowStart.data() + 1;
    // The walk may start below the top row, and `span` is never set back: where one row's runs
    // end, the next row's begin.
    const Span* span = spans + table->rowStart[row0];
    for (int row = row0; row < row1; ++row, to += toPitch, from += fromPitch) {
        for (const Span* last = spans + rowEnd[row]; span < last; ++span) copy(to, from, *span);
    }
    return true;
}

bool CDrawSurface::Opaque() const {
    if (!pixels) return false;
    if (!keyed) return true;
    // Scans once per version and stops at the first pixel of the key's value. The break leaves
    // only the row, and the outer condition ends the rest.
    if (opaqueVersion != version) {
        opaqueVersion = version;
        opaque = true;
        const auto* row = static_cast<const uint8_t*>(pixels->pixels);
        for (int y = 0; y < height && opaque; ++y, row += pixels->pitch) {
            const auto* p = reinterpret_cast<const uint32_t*>(row);
            for (int x = 0; x < width; ++x) {
                if ((p[x] & 0x00FFFFFFu) == (keyValue & 0x00FFFFFFu)) {
                    opaque = false;
                    break;
                }
            }
        }
    }
    return opaque;
}
