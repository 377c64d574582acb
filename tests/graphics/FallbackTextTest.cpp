/*
 * Checks text drawn with a second font for characters the first one lacks, and names cut to a
 * given width. Rendered surfaces are turned into plain pixel lists and compared with what SDL_ttf
 * draws using the one font: they must differ when a fallback was needed and match when it was not.
 * The cutting tests measure their results with the same SizeText that the drawing is held to.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <vector>

#include "FallbackText.h"
#include "FontLibrary.h"

namespace {

// Copies row by row because pitch may be wider than the visible pixels, and padding bytes would
// spoil the comparison. If the conversion fails the list is empty.
std::vector<uint32_t> Pixels(SDL_Surface* s) {
    std::vector<uint32_t> out;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    if (!rgb)
        return out;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch);
        out.insert(out.end(), row, row + rgb->w);
    }
    SDL_FreeSurface(rgb);
    return out;
}

TEST(FallbackText, CharactersTheFontLacksComeFromAnotherFont) {
    fonts::FontRef latin = fonts::OpenFont("DejaVu Sans", 20, false, false);
    ASSERT_TRUE(latin);
    const std::string name = "\xE5\xB0\x8F\xE6\x98\x8E Li";  // "小明 Li"
    // Looks for the name's first character, U+5C0F. Without a font for it there is nothing to
    // compare, so the test is skipped rather than failed.
    if (!fonts::FallbackFont(0x5C0F, 20, TTF_STYLE_NORMAL))
        GTEST_SKIP() << "no font with CJK characters (fonts-wqy-microhei)";
    int w = 0, h = 0;
    ASSERT_TRUE(fonts::SizeText(latin.get(), name, w, h));
    EXPECT_GT(w, 0);
    // The fallback font may be taller than the first, so the height may grow but not shrink.
    EXPECT_GE(h, TTF_FontHeight(latin.get()));
    const SDL_Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    SDL_Surface* mixed = fonts::RenderShaded(latin.get(), name, white, black);
    SDL_Surface* boxes = TTF_RenderUTF8_Shaded(latin.get(), name.c_str(), white, black);
    ASSERT_NE(mixed, nullptr);
    ASSERT_NE(boxes, nullptr);
    // Layout relies on the measured size being the size that is drawn.
    EXPECT_EQ(mixed->w, w);
    EXPECT_EQ(mixed->h, h);
    // The font alone draws the same box for both characters; the fallback, two glyphs.
    EXPECT_NE(Pixels(mixed), Pixels(boxes));
    SDL_FreeSurface(mixed);
    SDL_FreeSurface(boxes);
    // A text the font has in full is drawn by the font alone.
    SDL_Surface* plain = fonts::RenderShaded(latin.get(), "Li", white, black);
    SDL_Surface* direct = TTF_RenderUTF8_Shaded(latin.get(), "Li", white, black);
    EXPECT_EQ(Pixels(plain), Pixels(direct));
    SDL_FreeSurface(plain);
    SDL_FreeSurface(direct);
}

TEST(FallbackText, LongNamesEndInAnEllipsisWithinTheirRoom) {
    fonts::FontRef font = fonts::OpenFont("DejaVu Sans", 16, false, true);
    ASSERT_TRUE(font);
    EXPECT_EQ(fonts::Ellipsize(font.get(), "Ann", 200), "Ann");
    int w = 0, h = 0;
    for (int room : {120, 60, 20}) {
        const std::string cut = fonts::Ellipsize(font.get(), "Maximilian the Magnificent", room);
        // The ellipsis takes 3 bytes in UTF-8. With a shorter string, size() - 3 would wrap round
        // and substr would throw.
        ASSERT_GE(cut.size(), 3u);
        EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6") << cut;
        ASSERT_TRUE(fonts::SizeText(font.get(), cut, w, h));
        EXPECT_LE(w, room) << cut;
    }
    // No room even for one character: the ellipsis alone.
    EXPECT_EQ(fonts::Ellipsize(font.get(), "Maximilian", 1), "\xE2\x80\xA6");
}

}  // namespace
