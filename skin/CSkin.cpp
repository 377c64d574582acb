/*
 * Chooses a skin's folder, reads values from its skin.ini and answers questions about table
 * layouts and spell texts. SetName fixes the folder and loads the profile, so it must come before
 * any read; the Select methods build on it and fall back to the default skin when the wanted one
 * does not fit or is refused. Layout lookups go from table count to layout, from there to a slot,
 * and from the slot's mode to a size set that gives the cell spacing.
 */
#include "CSkin.h"
#include "SkinCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "SkinValueRules.h"
#include "SpellCatalogue.h"

namespace {

// A skin name is one folder below Skins/: anything that could name another folder selects
// no skin at all (and so, at start-up, the default one).
bool IsFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Lives as long as the program, so LayoutSlot can return a reference to it for a slot out of
// range.
const SkinSlot NO_SLOT{};

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

CSkin::CSkin(std::string folder, std::string userFolder)
    : programFolder(std::move(folder)), userSkinsFolder(std::move(userFolder)) {}

void CSkin::SetName(const std::string& skinName) {
    name = skinName;
    if (IsFolderName(skinName)) {
        const std::string own = userSkinsFolder + "/" + skinName + "/";
        // The user's folder wins over a program skin of the same name, but only if it holds a
        // skin.ini.
        const bool ownSkin = !userSkinsFolder.empty() && IsFile(own + "skin.ini");
        folder = ownSkin ? own : programFolder + "/Skins/" + skinName + "/";
        iniPath = folder + "skin.ini";
    } else {
        folder.clear();
        iniPath.clear();
    }
    // Load is skipped when there is no path, so without this the values of the previous skin would
    // remain.
    profile.Clear();
    iniRead = !iniPath.empty() && profile.Load(iniPath);
}

void CSkin::ReadScreenSize() {
    // A missing size reads as 0, which SelectSkinForDesktop treats as unusable.
    general = SkinGeneral{};
    general.screenx = ReadInt("general", "screenx", 0);
    general.screeny = ReadInt("general", "screeny", 0);
}

void CSkin::SelectSkin(const std::string& skinName) {
    SetName(skinName);
    ReadScreenSize();
}

std::string CSkin::SelectSkinForDesktop(const std::string& skinName, int32_t desktopWidth,
                                        int32_t desktopHeight) {
    SelectSkin(skinName);
    // A negative size is as unusable as a zero one.
    if (general.screenx > 0 && general.screeny > 0 && general.screenx <= desktopWidth &&
        general.screeny <= desktopHeight) {
        return skinName;
    }
    // The default skin is taken without a size check, as there is nothing further to fall back to.
    SelectSkin(DEFAULT_SKIN_NAME);
    return DEFAULT_SKIN_NAME;
}

std::string CSkin::SelectPlayableSkin(const std::string& skinName, int32_t desktopWidth,
                                      int32_t desktopHeight, std::string& refusal) {
    refusal.clear();
    // The default skin has nothing to give way to.
    if (skinName == DEFAULT_SKIN_NAME) return SelectSkinForDesktop(skinName, desktopWidth, desktopHeight);
    // Loaded in full before the check, because SkinRefusal judges this object as it stands.
    LoadSkin(skinName);
    // No skin of that name at all (the first run's "Mivara", a skin since removed): the
    // default as ever, with nothing to tell.
    struct stat st {};
    // lstat does not follow links, so a skin.ini that is a dangling link counts as present and
    // goes on to SkinRefusal.
    if (iniPath.empty() || lstat(iniPath.c_str(), &st) != 0)
        return SelectSkinForDesktop(skinName, desktopWidth, desktopHeight);
    const std::string why = SkinRefusal(*this);
    // A good skin too large for this desktop gives way quietly: it is fine on another one.
    if (why.empty()) return SelectSkinForDesktop(skinName, desktopWidth, desktopHeight);
    refusal = "The skin \"" + skinName + "\" cannot be used: " + why + ". The game uses the skin \"" +
              DEFAULT_SKIN_NAME + "\" instead.";
    SelectSkin(DEFAULT_SKIN_NAME);
    return DEFAULT_SKIN_NAME;
}

std::string CSkin::SkinFilePath(const std::string& value) const {
    if (folder.empty() || value.empty() || value == NO_PICTURE_FILE || value == NO_FONT_FILE) {
        return {};
    }
    std::string relative = value;
    // Done before the checks, so that "..\x" is caught in the same way as "../x".
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.front() == '/') return {};
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        // Only a whole part equal to ".." is refused: "a/../b.png" gives no path, while
        // "a..b/c.png" passes.
        if (relative.compare(start, slash - start, "..") == 0) return {};
        start = slash + 1;
    }
    return folder + relative;
}

std::string CSkin::ReadText(const std::string& section, const std::string& key,
                            const std::string& fallback) const {
    return profile.GetString(section, key, fallback);
}

int32_t CSkin::ReadInt(const std::string& section, const std::string& key,
                       int32_t fallback) const {
    return profile.GetInt(section, key, fallback);
}

uint32_t CSkin::ReadColour(const std::string& section, const std::string& key,
                           uint32_t defaultColour) const {
    // The fallback text marks a missing key, so that defaultColour is returned as it is and not
    // parsed.
    const std::string text = ReadText(section, key, "orvane");
    if (text == "orvane") return defaultColour;
    return ColourFromText(text);
}

int32_t CSkin::ReadFlag(const std::string& section, const std::string& key,
                        int32_t defaultFlag) const {
    // Only a text that IsTrueText accepts changes the result; a key that says otherwise gives
    // defaultFlag, just as a missing one does.
    return IsTrueText(ReadText(section, key, "FALSE")) ? 1 : defaultFlag;
}

int32_t CSkin::LayoutFor(int32_t tableCount) const {
    // A count the skin has no layout for (5 to 7, 9 to 15 in most skins) takes the next
    // larger one it has, so that no table lands on another.
    for (int32_t n = std::max(tableCount, 1); n <= SKIN_SLOTS; ++n)
        if (layoutGiven[n]) return n;
    // With layouts for 4 and 8 tables, a count of 5 takes 8. With none large enough, the count
    // itself comes back.
    return tableCount;
}

const SkinSlot& CSkin::LayoutSlot(int32_t tableCount, int32_t slot) const {
    // The slot is checked against the count asked for, even when a larger layout is then used.
    if (tableCount < 1 || tableCount > SKIN_SLOTS || slot < 0 || slot >= tableCount) {
        return NO_SLOT;
    }
    return layouts[LayoutFor(tableCount)][slot];
}

const SkinSizeSet& CSkin::SizeSet(int32_t z) const {
    return sizeSets[std::clamp<int32_t>(z, 0, SIZE_SETS - 1)];
}

int32_t CSkin::LayoutCellX(int32_t tableCount, int32_t slot, int32_t column) const {
    const SkinSlot& s = LayoutSlot(tableCount, slot);
    const SkinSizeSet& z = SizeSet(s.mode);
    // Added up in 64 bits and then clamped, so extreme values cannot overflow. With x 100, startx
    // 10 and spacing 20, column 3 lies at 170.
    return ClampToInt32(int64_t{s.x} + z.startx + int64_t{column} * z.xspaccing);
}

int32_t CSkin::LayoutCellY(int32_t tableCount, int32_t slot, int32_t row) const {
    const SkinSlot& s = LayoutSlot(tableCount, slot);
    const SkinSizeSet& z = SizeSet(s.mode);
    return ClampToInt32(int64_t{s.y} + z.starty + int64_t{row} * z.yspaccing);
}

const SkinSpellText& CSkin::SpellText(int32_t kind) const {
    // Entry 0 serves the kinds that are not spells; the spells follow from entry 1.
    if (!IsSpellKind(kind)) return spellTexts[0];
    return spellTexts[kind - FIRST_SPELL + 1];
}

void CSkin::FillSpellTexts() {
    // Clears the whole table first, so entry 0 and any entry without a spell are left at their
    // defaults.
    spellTexts = {};
    for (const SpellInfo& spell : SpellTable()) {
        SkinSpellText& entry = spellTexts[spell.kind - FIRST_SPELL + 1];
        entry.name = spell.name;
        entry.castMessage = spell.castMessage;
        entry.offensive = spell.offensive;
    }
}
