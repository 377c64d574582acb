/*
 * Turns a face name or a single character into a shared SDL_ttf font. OpenFont asks fontconfig for
 * the nearest face through MatchFace, FallbackFont looks for a file holding one character through
 * FaceWithCharacter, and both end in OpenFile, which hands back a live font from the cache or
 * opens and sizes a new one. A skin's own file has to be added with AddFontFile before its faces
 * are asked for by name, and each successful add is paired with one RemoveFontFile. One mutex
 * guards the holder counts, the cache and the open counter.
 */
#include "FontLibrary.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>

#include "FileReading.h"

namespace fonts {
namespace {

// A skin size beyond this is not a font anyone can read; it would only make every text
// picture enormous.
constexpr int MAX_FONT_HEIGHT = 1024;
constexpr const char* DEFAULT_FACE_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Not recursive: the public functions take it, and the helpers they call while holding it
// (MatchFace, OpenFile, FaceWithCharacter) must not lock it again.
std::mutex mutex;
std::map<std::string, int> addedFiles;               // font file -> elements holding it
// Weak references, so the cache shares a font between its users but does not keep it open after
// the last one lets go.
std::map<std::string, std::weak_ptr<TTF_Font>> cache;  // file|index|size|style -> font
uint64_t filesOpened = 0;

// TTF_Init counts its calls, so it is called only while the library is not yet up.
bool EnsureTtf() { return TTF_WasInit() || TTF_Init() == 0; }

// The defaults stand when fontconfig gives no value: first face of the file, regular weight,
// upright.
struct Match {
    std::string file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    std::string family;
};

bool MatchFace(const std::string& face, bool italic, bool bold, Match& out) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to come before FcFontMatch, which expects a pattern already
    // completed by the configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The strings belong to `match`, so they are copied out before it is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &out.slant);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            out.family = reinterpret_cast<const char*>(family);
    }
    FcPatternDestroy(match);
    return ok;
}

// Sets the point size whose cell height (ascent + descent) comes closest to `cell` pixels
// without exceeding it.
void FitCellHeight(TTF_Font* font, int cell) {
    int pt = cell;
    TTF_SetFontSize(font, pt);
    const int first = std::max(1, TTF_FontHeight(font));
    // Height grows roughly in step with point size, so one measurement gives a near guess: for a
    // cell of 16 whose font measures 19 at size 16, 16 * 16 / 19 = 13. The two loops then correct
    // it by single steps, down while too tall, up while the next size still fits.
    pt = std::max(1, cell * cell / first);
    TTF_SetFontSize(font, pt);
    while (pt > 1 && TTF_FontHeight(font) > cell) TTF_SetFontSize(font, --pt);
    while (pt < MAX_FONT_HEIGHT) {
        TTF_SetFontSize(font, pt + 1);
        if (TTF_FontHeight(font) > cell) break;
        ++pt;
    }
    // The upward loop leaves the font one size too large when it breaks, so the chosen size is set
    // again.
    TTF_SetFontSize(font, pt);
}

FontRef OpenFile(const std::string& file, int index, int height, int style) {
    const std::string key =
        file + "|" + std::to_string(index) + "|" + std::to_string(height) + "|" + std::to_string(style);
    // An entry whose font has been closed fails to lock; the file is then opened again and the
    // entry overwritten below.
    if (auto it = cache.find(key); it != cache.end())
        if (FontRef font = it->second.lock()) return font;
    // A negative height is used directly as the point size (-12 opens at 12); a positive one is
    // only a starting size that FitCellHeight replaces.
    const int pt = height < 0 ? -height : std::max(height, 1);
    if (!PlainFileUpTo(file, MAX_FONT_FILE_BYTES)) return nullptr;
    TTF_Font* raw = TTF_OpenFontIndex(file.c_str(), pt, index);
    ++filesOpened;
    if (!raw) return nullptr;
    if (height > 0) FitCellHeight(raw, height);
    TTF_SetFontStyle(raw, style);
    // A font may outlive the TTF library, and closing it after the library has shut down is not
    // allowed, so the deleter checks first.
    FontRef font(raw, [](TTF_Font* f) {
        if (TTF_WasInit()) TTF_CloseFont(f);
    });
    cache[key] = font;
    return font;
}

}  // namespace

// The static future starts the thread on the first call only; its destructor waits for the thread
// at program exit.
void WarmUp() {
    // fontconfig makes its configuration once, whichever thread asks first.
    static std::future<void> reading = std::async(std::launch::async, [] { FcInit(); });
}

bool AddFontFile(const std::string& path) {
    if (!PlainFileUpTo(path, MAX_FONT_FILE_BYTES)) return false;  // as if it were missing
    std::scoped_lock lock(mutex);
    // A new path starts at 0 and goes on to fontconfig; a second holder finds 1 and returns at
    // once. A refused file is erased again, so no count is left behind for it.
    int& holders = addedFiles[path];
    if (holders++ > 0) return true;
    if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
        return true;
    addedFiles.erase(path);
    return false;
}

void RemoveFontFile(const std::string& path) {
    std::scoped_lock lock(mutex);
    auto it = addedFiles.find(path);
    if (it == addedFiles.end() || --it->second > 0) return;
    // Erased before the rebuild, or the loop below would add the file back.
    addedFiles.erase(it);
    // Fontconfig forgets the program's own fonts only all at once: add back the others.
    FcConfigAppFontClear(nullptr);
    for (const auto& [file, holders] : addedFiles)
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
}

FontRef OpenFont(const std::string& face, int height, bool italic, bool bold) {
    std::scoped_lock lock(mutex);
    if (!EnsureTtf()) return nullptr;
    if (height == 0) height = DEFAULT_FONT_HEIGHT;
    height = std::clamp(height, -MAX_FONT_HEIGHT, MAX_FONT_HEIGHT);
    const std::string wanted = (face.empty() || face == "NULL") ? DEFAULT_FACE : face;
    Match match;
    if (!MatchFace(wanted, italic, bold, match)) {
        // Regular and upright by default, so a bold or italic request is imitated on the default
        // file by the style flags below.
        match = Match{};
        match.file = DEFAULT_FACE_FILE;
    }
    // A face without a bold or italic cut of its own is slanted or thickened by the renderer.
    int style = TTF_STYLE_NORMAL;
    // Demi-bold or heavier counts as bold already, and oblique as italic, so neither is thickened
    // or slanted twice.
    if (bold && match.weight < FC_WEIGHT_DEMIBOLD) style |= TTF_STYLE_BOLD;
    if (italic && match.slant == FC_SLANT_ROMAN) style |= TTF_STYLE_ITALIC;
    FontRef font = OpenFile(match.file, match.index, height, style);
    if (!font && match.file != DEFAULT_FACE_FILE) font = OpenFile(DEFAULT_FACE_FILE, 0, height, style);
    return font;
}

// Takes no lock and touches no shared state of its own. `index` is written only when a face is
// found.
std::string FaceWithCharacter(FcConfig* config, uint32_t codePoint, int& index) {
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    if (pattern && wanted && FcCharSetAddChar(wanted, codePoint)) {
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            // The best match may still lack it: fontconfig always answers something.
            FcCharSet* has = nullptr;
            FcChar8* path = nullptr;
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                FcCharSetHasChar(has, codePoint) &&
                FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                file = reinterpret_cast<const char*>(path);
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
            }
            FcPatternDestroy(match);
        }
    }
    // The pattern holds its own reference to the character set, so both are released here,
    // whichever of them was made.
    if (wanted) FcCharSetDestroy(wanted);
    if (pattern) FcPatternDestroy(pattern);
    return file;
}

FontRef FallbackFont(uint32_t codePoint, int cellHeight, int style) {
    std::scoped_lock lock(mutex);
    if (!EnsureTtf()) return nullptr;
    // Fontconfig is asked once per character; most names repeat their script's few fonts.
    static std::map<uint32_t, Match> found;  // no file: no font has it
    // Misses are remembered too, as a Match with an empty file, so a character no font has costs
    // one search.
    auto it = found.find(codePoint);
    if (it == found.end()) {
        Match match;
        match.file = FaceWithCharacter(nullptr, codePoint, match.index);
        it = found.emplace(codePoint, match).first;
    }
    if (it->second.file.empty()) return nullptr;
    // The lower bound of 1 keeps the height positive, which OpenFile reads as a cell height.
    return OpenFile(it->second.file, it->second.index, std::clamp(cellHeight, 1, MAX_FONT_HEIGHT), style);
}

// Must not lock the mutex, since OpenFont does.
FontRef DefaultFont() { return OpenFont("", DEFAULT_FONT_HEIGHT, false, false); }

uint64_t FilesOpened() {
    std::scoped_lock lock(mutex);
    return filesOpened;
}

std::string MatchedFamily(const std::string& face, bool italic, bool bold) {
    std::scoped_lock lock(mutex);
    Match match;
    return MatchFace(face, italic, bold, match) ? match.family : std::string();
}

}  // namespace fonts
