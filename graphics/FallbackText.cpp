/*
 * Measures, draws and shortens text that may need several fonts. Runs splits the text into
 * stretches of one font each; SizeText adds up their widths, and RenderShaded paints them side by
 * side on a shared baseline. Both split the text the same way, so the measured size matches the
 * picture.
 */
#include "FallbackText.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "FontLibrary.h"
#include "Utf8Text.h"

namespace fonts {
namespace {

constexpr const char* ELLIPSIS = "\u2026";

// A stretch of the text drawn with one font.
struct Run {
    TTF_Font* font;
    // The font library's cache holds only weak references, so without this the font could be
    // closed before the run is drawn.
    FontRef held;  // keeps a fallback font open
    std::string text;
};

// Blanks and control characters stay with the main font, so a blank between two fallback
// characters makes three runs. A character no font has also stays with the main font.
std::vector<Run> Runs(TTF_Font* font, const std::string& text) {
    std::vector<Run> runs;
    const int cell = TTF_FontHeight(font);
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const int code = utf8::DecodeAt(text, i, length);
        TTF_Font* use = font;
        FontRef held;
        if (code > 0x20 && !TTF_GlyphIsProvided32(font, static_cast<Uint32>(code))) {
            held = FallbackFont(static_cast<uint32_t>(code), cell, TTF_GetFontStyle(font));
            if (held)
                use = held.get();
        }
        // Comparing pointers works because the earlier run keeps its font open, and the cache then
        // returns that same font for the next character.
        if (runs.empty() || runs.back().font != use)
            runs.push_back(Run{use, held, ""});
        runs.back().text.append(text, i, length);
        i += length;
    }
    return runs;
}

}  // namespace

bool SizeText(TTF_Font* font, const std::string& utf8Text, int& width, int& height) {
    width = height = 0;
    if (!font)
        return false;
    const std::string text = utf8::Normalised(utf8Text);
    int ascent = 0, descent = 0;
    for (const Run& run : Runs(font, text)) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) != 0)
            return false;
        width += w;
        ascent = std::max(ascent, TTF_FontAscent(run.font));
        // Ascent and descent are maximised apart: runs with ascent 12, height 16 and ascent 14,
        // height 17 need 14 + 4 = 18 pixels, more than either alone.
        descent = std::max(descent, h - TTF_FontAscent(run.font));
    }
    height = ascent + descent;
    return true;
}

// The caller owns the returned surface and frees it. An empty text has no runs, measures 0 x 0 and
// gives null.
SDL_Surface* RenderShaded(TTF_Font* font, const std::string& utf8Text, SDL_Color fg, SDL_Color bg) {
    if (!font)
        return nullptr;
    const std::string text = utf8::Normalised(utf8Text);
    const std::vector<Run> runs = Runs(font, text);
    if (runs.size() == 1 && runs[0].font == font)
        return TTF_RenderUTF8_Shaded(font, text.c_str(), fg, bg);
    int width = 0, height = 0;
    if (!SizeText(font, text, width, height) || width <= 0 || height <= 0)
        return nullptr;
    int ascent = 0;
    for (const Run& run : runs) ascent = std::max(ascent, TTF_FontAscent(run.font));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!out)
        return nullptr;
    // Runs of a smaller height leave strips above or below them, which must show the background.
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, bg.r, bg.g, bg.b));
    int x = 0;
    for (const Run& run : runs) {
        SDL_Surface* part = TTF_RenderUTF8_Shaded(run.font, run.text.c_str(), fg, bg);
        // A run that cannot be rendered is left out, and the next one takes its place.
        if (!part)
            continue;
        // Every run on the same baseline.
        SDL_Rect to{x, ascent - TTF_FontAscent(run.font), part->w, part->h};
        SDL_BlitSurface(part, nullptr, out, &to);
        x += part->w;
        SDL_FreeSurface(part);
    }
    return out;
}

std::string Ellipsize(TTF_Font* font, const std::string& utf8Text, int maxWidth) {
    const std::string text = utf8::Normalised(utf8Text);
    int w = 0, h = 0;
    if (!font || !SizeText(font, text, w, h) || w <= maxWidth)
        return text;
    // The longest start that fits with the ellipsis (a binary search over characters).
    size_t low = 0, high = utf8::CharCount(text);
    while (low < high) {
        // Rounded up so that `low = mid` always advances: with low 3 and high 4, rounding down
        // would try 3 for ever.
        const size_t mid = (low + high + 1) / 2;
        const std::string candidate = text.substr(0, utf8::PrefixBytes(text, mid)) + ELLIPSIS;
        if (SizeText(font, candidate, w, h) && w <= maxWidth)
            low = mid;
        else
            high = mid - 1;
    }
    // When not even one character fits, `low` is 0 and the ellipsis stands alone, even if it is
    // wider than maxWidth.
    return text.substr(0, utf8::PrefixBytes(text, low)) + ELLIPSIS;
}

}  // namespace fonts
