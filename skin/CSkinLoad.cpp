// SPDX-License-Identifier: GPL-3.0-or-later
// LoadSkin: every section of skin.ini after general's screen size, in the game's reading
// order. Each value falls back to its default; none of them is checked against the screen.
#include <algorithm>
#include <string>

#include "CSkin.h"

namespace {

// The position in this table is the button's index in the skin, and BUTTON_COMMANDS in
// CSkinElements.cpp follows the same order: "textupbutton" at index 2 sends COMMAND_CHAT_OLDER.
// Reordering one table alone would give buttons the wrong command.
const char* const BUTTON_SECTIONS[SKIN_BUTTONS] = {
    "launchbutton",   "fullscreenbutton", "textupbutton",
    "textdownbutton", "playerupbutton",   "playerdownbutton",
};
// The position is the size set's number, so a slot whose mode is 1 uses the section "medium".
const char* const SIZE_SECTIONS[SIZE_SETS] = {"big", "medium", "small"};

// A size set (ppilemode, %imode) outside 0..2 has no pictures of its own: the nearest
// one is used, so a stray value still draws something sensible.
int32_t ClampSizeSet(int32_t z) { return std::clamp<int32_t>(z, 0, SIZE_SETS - 1); }
// A zone keeps at least one row: 0 or a negative number becomes 1, and anything above
// MAX_ZONE_ROWS is cut to that limit.
int32_t ClampRows(int32_t rows) { return std::clamp<int32_t>(rows, 1, MAX_ZONE_ROWS); }

}  // namespace

// Builds the key names from the prefix, so one method serves all fonts: "score" reads scorefont,
// scorefile, scoresize, scorebold and scoreitalic. Missing keys leave no font file, size 0 and a
// plain upright face.
SkinFont CSkin::ReadFont(const std::string& section, const std::string& prefix) const {
    // The chat sections name their face "font" and the rest "fontfile", "fontsize"...;
    // the others "scorefont", "scorefile", "scoresize"...
    const std::string face = prefix == "font" ? "font" : prefix + "font";
    SkinFont f;
    f.font = ReadText(section, face, NO_FONT_FILE);
    f.file = ReadText(section, prefix + "file", NO_FONT_FILE);
    f.size = ReadInt(section, prefix + "size", 0);
    f.bold = ReadFlag(section, prefix + "bold", 0) != 0;
    f.italic = ReadFlag(section, prefix + "italic", 0) != 0;
    return f;
}

// Reads the part that the chat zone and the players' zone have in common. It resets nothing
// itself: LoadSkin assigns a fresh zone first and reads the zone's own width and colours
// afterwards.
void CSkin::ReadZone(const std::string& section, SkinZone& zone) const {
    zone.posx = ReadInt(section, "posx", 0);
    zone.posy = ReadInt(section, "posy", 0);
    zone.spacing = ReadInt(section, "spacing", 10);
    zone.nbrrow = ClampRows(ReadInt(section, "nbrrow", 10));
    zone.font = ReadFont(section, "font");
}

// The button is reset first and marked present only at the very end, so each early return leaves
// one that BuildButtons skips, with nothing left from an earlier read.
void CSkin::ReadButton(const std::string& section, SkinButton& button) const {
    button = SkinButton{};
    button.posx = ReadInt(section, "posx", -1);
    // -1 is the default and means that there is no button, so a button cannot be placed at exactly
    // -1; other negative positions are accepted.
    if (button.posx == -1) return;
    button.posy = ReadInt(section, "posy", 0);
    button.colorkey = ReadColour(section, "colorkey", NO_COLOUR_KEY);
    button.file1 = ReadText(section, "file1", NO_PICTURE_FILE);
    // Without a normal picture the button is dropped, even if the skin names pressed or disabled
    // ones.
    if (button.file1 == NO_PICTURE_FILE) return;
    button.file2 = ReadText(section, "file2", NO_PICTURE_FILE);
    button.file3 = ReadText(section, "file3", NO_PICTURE_FILE);
    button.windowFile1 = ReadText(section, "windowfile1", NO_PICTURE_FILE);
    button.windowFile2 = ReadText(section, "windowfile2", NO_PICTURE_FILE);
    button.present = true;
}

void CSkin::ReadSizeSet(const std::string& section, SkinSizeSet& set) const {
    set = SkinSizeSet{};
    set.futurx = ReadInt(section, "futurx", 0);
    set.futury = ReadInt(section, "futury", 0);
    // The file is read in the order left, down, right, up, but each arrow is stored under its id.
    // The two orders differ, so the id and its word must stay paired here.
    static const std::pair<SkinArrowId, const char*> ARROW_ORDER[] = {
        {ARROW_LEFT, "left"}, {ARROW_DOWN, "down"}, {ARROW_RIGHT, "right"}, {ARROW_UP, "up"}};
    for (const auto& [id, word] : ARROW_ORDER) {
        SkinArrow& arrow = set.arrows[id];
        const std::string w = word;
        arrow.file = ReadText(section, w + "file", NO_PICTURE_FILE);
        arrow.colorkey = ReadColour(section, w + "colorkey", NO_COLOUR_KEY);
        // Offsets are read only for an arrow that has a file; otherwise they keep the values of
        // the fresh SkinSizeSet.
        if (arrow.Given()) {
            arrow.x = ReadInt(section, w + "x", 0);
            arrow.y = ReadInt(section, w + "y", 0);
        }
    }
    set.xspaccing = ReadInt(section, "xspaccing", 10);
    set.yspaccing = ReadInt(section, "yspaccing", 10);
    for (int i = 0; i < BLOCK_PICTURES; ++i) {
        set.blockFiles[i] = ReadText(section, "p" + std::to_string(i), NO_PICTURE_FILE);
    }
    for (int i = 0; i < SPECIAL_PICTURES; ++i) {
        set.specialFiles[i] = ReadText(section, "sp" + std::to_string(i), NO_PICTURE_FILE);
    }
    for (int i = 0; i < SPELL_PICTURES; ++i) {
        // The key carries the spell's code and the array starts at 0, so entry i belongs to code
        // FIRST_SPELL_PICTURE + i.
        set.spellFiles[i] =
            ReadText(section, "spell" + std::to_string(FIRST_SPELL_PICTURE + i), NO_PICTURE_FILE);
    }
    set.startx = ReadInt(section, "startx", 0);
    set.starty = ReadInt(section, "starty", 0);
    // The player's name and the table number have the same fields, so one loop reads both with the
    // prefixes "name" and "tabnum". Both are hidden unless their show flag is set.
    for (auto* label : {&set.name, &set.tabnum}) {
        const std::string p = label == &set.name ? "name" : "tabnum";
        label->show = ReadFlag(section, p + "show", 0) != 0;
        label->x = ReadInt(section, p + "x", 0);
        label->y = ReadInt(section, p + "y", 0);
        label->font = ReadFont(section, p);
        label->color = ReadColour(section, p + "color", WHITE_COLOUR);
    }
}

// Section "3p" describes a screen with three tables. The file counts slots from 1 and the array
// from 0, so "2x" in "3p" goes to layouts[3][1].x. Both tables are emptied first, and slots beyond
// n stay zero.
void CSkin::ReadLayouts() {
    layouts = {};
    layoutGiven = {};
    for (int32_t n = 1; n <= SKIN_SLOTS; ++n) {
        const std::string section = std::to_string(n) + "p";
        // A layout counts as given when its first slot has at least one key. This cannot be told
        // from the values, because a missing key and a written 0 both read as 0.
        layoutGiven[n] = profile.HasKey(section, "1mode") || profile.HasKey(section, "1x") ||
                         profile.HasKey(section, "1y");
        for (int32_t i = 1; i <= n; ++i) {
            const std::string k = std::to_string(i);
            SkinSlot& slot = layouts[n][i - 1];
            // A missing mode means the big set, and a stray one is pulled into range: 7 becomes 2,
            // the small set.
            slot.mode = ClampSizeSet(ReadInt(section, k + "mode", SIZE_BIG));
            slot.x = ReadInt(section, k + "x", 0);
            slot.y = ReadInt(section, k + "y", 0);
        }
    }
}

// SetName must come first, because the reads below go to the file of the selected skin. Each group
// is assigned a fresh value before its keys are read, so nothing from an earlier skin can remain
// in it.
void CSkin::LoadSkin(const std::string& skinName) {
    SetName(skinName);
    // The screen size again, so that the values always belong to one skin even when the
    // name differs from the one selected.
    ReadScreenSize();

    background = SkinBackground{};
    background.file = ReadText("background", "file", NO_PICTURE_FILE);
    background.posx = ReadInt("background", "posx", 0);
    background.posy = ReadInt("background", "posy", 0);

    score = SkinLabel{};
    score.x = ReadInt("general", "scorex", 0);
    score.y = ReadInt("general", "scorey", 0);
    score.font = ReadFont("general", "score");
    score.color = ReadColour("general", "scorecolor", WHITE_COLOUR);

    credit = SkinCredit{};
    credit.x = ReadInt("general", "creditx", 0);
    credit.y = ReadInt("general", "credity", 0);
    credit.font = ReadFont("general", "credit");
    for (int i = 0; i < 4; ++i) {
        // The keys count from 1 and the array from 0: creditcolor1 goes to color[0], the colour
        // the credit counter is built with.
        credit.color[i] =
            ReadColour("general", "creditcolor" + std::to_string(i + 1), WHITE_COLOUR);
    }

    chattext = SkinChatText{};
    chattext.posx = ReadInt("chattext", "posx", 0);
    chattext.posy = ReadInt("chattext", "posy", 0);
    chattext.maxlenght = ReadInt("chattext", "maxlenght", 0);
    chattext.color = ReadColour("chattext", "color", WHITE_COLOUR);
    chattext.font = ReadFont("chattext", "font");

    chatzone = SkinChatZone{};
    ReadZone("chatzone", chatzone);
    chatzone.maxlenght = ReadInt("chatzone", "maxlenght", 0);
    chatzone.chatcolor = ReadColour("chatzone", "chatcolor", WHITE_COLOUR);
    chatzone.gamecolor = ReadColour("chatzone", "gamecolor", WHITE_COLOUR);

    connectedzone = SkinConnectedZone{};
    ReadZone("connectedzone", connectedzone);
    connectedzone.color = ReadColour("connectedzone", "color", WHITE_COLOUR);

    pile = SkinPile{};
    pile.ppiley = ReadInt("general", "ppiley", 10);
    pile.ppilex = ReadInt("general", "ppilex", 10);
    // The default 10 lies outside the size sets and is clamped to 2, so a skin without this key
    // draws the pile with the small set.
    pile.ppilemode = ClampSizeSet(ReadInt("general", "ppilemode", 10));
    pile.ppilemax = ReadInt("general", "ppilemax", 10);

    for (int b = 0; b < SKIN_BUTTONS; ++b) ReadButton(BUTTON_SECTIONS[b], buttons[b]);

    pname = SkinSpellName{};
    pname.x = ReadInt("general", "pnamex", 0);
    pname.y = ReadInt("general", "pnamey", 0);
    pname.font = ReadFont("general", "pname");
    // The first colour is for offensive spells and the second for the others. Both default to
    // white, so a skin that gives neither shows no difference between them.
    pname.pnamecolor1 = ReadColour("general", "pnamecolor1", WHITE_COLOUR);
    pname.pnamecolor2 = ReadColour("general", "pnamecolor2", WHITE_COLOUR);

    FillSpellTexts();

    for (int z = 0; z < SIZE_SETS; ++z) ReadSizeSet(SIZE_SECTIONS[z], sizeSets[z]);

    ReadLayouts();
}
