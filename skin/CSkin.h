#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "CPrivateProfile.h"
#include "SkinValues.h"

// The look of the game screen as read from Skins/<name>/skin.ini. This object only reads:
// the values (SkinValues) are plain members under the keys' own names, holding their
// defaults until LoadSkin reads them. The screen elements are built from these values
// elsewhere; nothing here touches SDL. Window thread only (start-up reads it before the
// window exists, the screen reads it afterwards; it is never reloaded).

// Entry 0 is empty, entry k serves spell kind k + 6.
constexpr int SPELL_TEXTS = 22;

struct SkinSpellText {
    std::string name;
    std::string castMessage;  // %1 caster, %2 target
    bool offensive = false;
};

class CSkin : public SkinValues {
public:
    // programFolder holds Skins/; the game passes its current directory ("."). A skin
    // of the same name in userSkinsFolder (the player's own skins) wins over it.
    explicit CSkin(std::string programFolder = ".", std::string userSkinsFolder = "");

    // Remembers the name and its skin.ini and reads only general's screenx and screeny.
    void SelectSkin(const std::string& name);
    // Start-up's choice: the stored skin if its size is non-zero and fits the desktop,
    // otherwise DEFAULT_SKIN_NAME whatever its size. Returns the name selected.
    std::string SelectSkinForDesktop(const std::string& name, int32_t desktopWidth,
                                     int32_t desktopHeight);
    // The same, then the whole skin read and checked (SkinRefusal): a skin whose skin.ini is
    // there but cannot be played gives way to DEFAULT_SKIN_NAME too, and `refusal` is the
    // sentence that tells the player which and why (empty when none was refused; a name with
    // no skin.ini at all falls back quietly, as ever).
    std::string SelectPlayableSkin(const std::string& name, int32_t desktopWidth,
                                   int32_t desktopHeight, std::string& refusal);
    // Remembers the name again and reads every key, in the game's reading order (the
    // screen size first, as SelectSkin read it).
    void LoadSkin(const std::string& name);

    // Full path of a file value, with '\' read as '/'. Empty when the value names no file:
    // "noname", "NULL", empty, absolute, or with a ".." part (it would leave the folder).
    std::string SkinFilePath(const std::string& value) const;

    // The value rules of skin.ini on the selected skin's file.
    uint32_t ReadColour(const std::string& section, const std::string& key,
                        uint32_t defaultColour) const;
    int32_t ReadFlag(const std::string& section, const std::string& key,
                     int32_t defaultFlag) const;

    const std::string& Name() const { return name; }
    const std::string& IniPath() const { return iniPath; }
    // Whether the selected skin's skin.ini was read, and whether it was left unread for its size.
    bool IniRead() const { return iniRead; }
    bool IniTooLarge() const { return profile.TooLarge(); }
    // The skin's folder, ending in '/'.
    const std::string& Folder() const { return folder; }

    // Slot s (0-based) of the layout for n tables; a zero slot outside 1..16 / 0..n-1.
    const SkinSlot& LayoutSlot(int32_t tableCount, int32_t slot) const;
    // The layout that n tables use: n's own, else the next larger one in the file.
    int32_t LayoutFor(int32_t tableCount) const;
    // The size set z, clamped into 0..2.
    const SkinSizeSet& SizeSet(int32_t z) const;
    // Top-left of cell (column, row) of a slot in the layout for n tables.
    int32_t LayoutCellX(int32_t tableCount, int32_t slot, int32_t column) const;
    int32_t LayoutCellY(int32_t tableCount, int32_t slot, int32_t row) const;
    // The built-in texts of a spell kind 7..27; the empty entry 0 for any other kind.
    const SkinSpellText& SpellText(int32_t kind) const;

    // The built-in spell texts (from the spell catalogue, not from the file).
    std::array<SkinSpellText, SPELL_TEXTS> spellTexts;

private:
    void SetName(const std::string& skinName);
    void ReadScreenSize();
    int32_t ReadInt(const std::string& section, const std::string& key, int32_t fallback) const;
    std::string ReadText(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
    SkinFont ReadFont(const std::string& section, const std::string& prefix) const;
    void ReadZone(const std::string& section, SkinZone& zone) const;
    void ReadButton(const std::string& section, SkinButton& button) const;
    void ReadSizeSet(const std::string& section, SkinSizeSet& set) const;
    void ReadLayouts();
    void FillSpellTexts();

    std::string programFolder;
    std::string userSkinsFolder;
    std::string name;
    std::string folder;
    std::string iniPath;
    bool iniRead = false;
    CPrivateProfile profile;
};
