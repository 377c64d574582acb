#pragma once
#include <SDL.h>

#include <string>

typedef struct _TTF_Font TTF_Font;

// Text on the game screen whatever its script: characters the font lacks (a CJK name in
// a Latin skin font) are drawn with a font fontconfig finds for them, in runs beside the
// font's own, on one baseline. Texts are UTF-8 (see utf8::Normalised). Window thread only.
namespace fonts {

// The size `utf8` takes; false when nothing can be measured.
bool SizeText(TTF_Font* font, const std::string& utf8, int& width, int& height);
// The text in `foreground` on `background` (as TTF_RenderUTF8_Shaded); null on failure.
SDL_Surface* RenderShaded(TTF_Font* font, const std::string& utf8, SDL_Color foreground,
                          SDL_Color background);
// The text itself when it fits maxWidth pixels, else as many of its first characters as fit
// with "…" after them.
std::string Ellipsize(TTF_Font* font, const std::string& utf8, int maxWidth);

}  // namespace fonts
