#pragma once
#include <cstdint>
#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;
typedef struct _FcConfig FcConfig;

// Fonts for the text elements, on SDL2_ttf and fontconfig.
//  - A skin font file is added to fontconfig's table of the program's own fonts for as long
//    as some element holds it (AddFontFile / RemoveFontFile count the holders), so that its
//    faces can be named.
//  - A face is found by name through fontconfig, with weight 700 for bold or 400, and the
//    slant; an unknown face gets fontconfig's substitute. No face: the default face,
//    DejaVu Sans.
//  - The height is the font's cell height (ascent + descent) in pixels; a negative height
//    is the character height (em size); 0 is DEFAULT_FONT_HEIGHT.
// Fonts of the same face, height and style are shared. Window thread only.
namespace fonts {

constexpr int DEFAULT_FONT_HEIGHT = 16;
constexpr const char* DEFAULT_FACE = "DejaVu Sans";

using FontRef = std::shared_ptr<TTF_Font>;

// Reads fontconfig's configuration and caches on a thread of its own, so that the first
// OpenFont does not wait for them (start-up). Returns at once.
void WarmUp();
// False when the file cannot be added (the faces are then simply unknown).
bool AddFontFile(const std::string& path);
void RemoveFontFile(const std::string& path);
// Opens the face (or the default face when `face` is empty or "NULL"); null only when not
// even the default face can be opened.
FontRef OpenFont(const std::string& face, int height, bool italic, bool bold);
// The default face at the default height: what text without a font is written with.
FontRef DefaultFont();
// How many times a font file has been opened so far (a font nobody holds is opened again
// when next asked for, which is costly: read, parsed and sized anew).
uint64_t FilesOpened();
// A font that has `codePoint`, found through fontconfig's character sets, at the cell height
// of the font it stands in for and with its TTF style; null when no font has it.
FontRef FallbackFont(uint32_t codePoint, int cellHeight, int style);
// The file of a scalable face that really has `codePoint` (fontconfig's best match may not),
// and its face index; "" when none has it. `config` null: fontconfig's current one. Any thread.
std::string FaceWithCharacter(FcConfig* config, uint32_t codePoint, int& index);
// The family of the face fontconfig matches for `face` ("" when nothing matched).
std::string MatchedFamily(const std::string& face, bool italic, bool bold);

}  // namespace fonts
