/*
 * Draws text by letting SDL_ttf rasterise it in white and using only the resulting alpha as
 * coverage, while the colour of each pixel comes from the caller's Paint. Measuring and drawing
 * both go through Font, which opens a face on first use and keeps it until the destructor. A font
 * that cannot be opened measures as 0 and draws nothing.
 */
#include "TextPainter.h"

#include <algorithm>

TextPainter::TextPainter(std::string fontFolder) : folder(std::move(fontFolder)) {
    // SDL_ttf is started only if nobody has done so yet; the destructor does not shut it down, so
    // TTF_Quit is left to the program.
    ready = TTF_WasInit() || TTF_Init() == 0;
}

TextPainter::~TextPainter() {
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
}

TTF_Font* TextPainter::Font(int size, bool bold) {
    auto it = fonts.find({size, bold});
    if (it != fonts.end()) return it->second;
    const std::string path = folder + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // A null result is stored too, so a missing file is tried once per size and weight.
    fonts[{size, bold}] = f;
    return f;
}

int TextPainter::TextWidth(const std::string& text, int size, bool bold) {
    int w = 0, h = 0;
    TTF_Font* f = Font(size, bold);
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextPainter::TextHeight(int size, bool bold) {
    TTF_Font* f = Font(size, bold);
    return f ? TTF_FontHeight(f) : 0;
}

void TextPainter::Draw(Canvas& c, const std::string& text, float x, float y, int size, bool bold,
                       const Paint& paint, float opacity) {
    TTF_Font* f = Font(size, bold);
    if (!f || text.empty()) return;
    SDL_Surface* raw = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return;
    const int ox = static_cast<int>(x), oy = static_cast<int>(y);
    for (int j = 0; j < s->h; ++j) {
        // Rows are stepped by pitch in bytes, since a surface row may be longer than its pixels.
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                            static_cast<size_t>(j) * s->pitch);
        for (int i = 0; i < s->w; ++i) {
            const float a = ((row[i] >> 24) & 0xFF) / 255.0f;
            if (a > 0) c.Blend(ox + i, oy + j, paint(ox + i + 0.5f, oy + j + 0.5f), a * opacity);
        }
    }
    SDL_FreeSurface(s);
}

void TextPainter::DrawCentred(Canvas& c, const std::string& text, const Box& box, int size,
                              bool bold, const Paint& paint, Rgba shadow) {
    const float w = static_cast<float>(TextWidth(text, size, bold));
    const float h = static_cast<float>(TextHeight(size, bold));
    const float x = std::round(box.Cx() - w / 2), y = std::round(box.Cy() - h / 2);
    // The shadow offset grows with the text: size 10 gives the minimum of 1, size 28 gives 2.
    const float drop = std::max(1.0f, size / 14.0f);
    Draw(c, text, x, y + drop, size, bold, Solid(shadow));
    Draw(c, text, x, y, size, bold, paint);
}
