#pragma once
#include <array>
#include <cstdint>
#include <string>

// The values of a skin.ini, every section and key under its own name, each holding its
// default until read. CSkin reads them; the skin generator fills them to write its skins.

// A colour is red + 256 * green + 65536 * blue.
constexpr uint32_t WHITE_COLOUR = 0xFFFFFF;
// "No colour key": real colours use 24 bits, so this value can never be read from a file.
constexpr uint32_t NO_COLOUR_KEY = 0xFFFFFFFFu;

// The skin start-up falls back to when the chosen one does not fit the desktop.
inline constexpr const char DEFAULT_SKIN_NAME[] = "Mivara 800-600";
// File values meaning "no file": the first for pictures, the second for fonts.
inline constexpr const char NO_PICTURE_FILE[] = "noname";
inline constexpr const char NO_FONT_FILE[] = "NULL";

// Size sets, the number the %imode keys and ppilemode select.
constexpr int32_t SIZE_BIG = 0;
constexpr int32_t SIZE_MEDIUM = 1;
constexpr int32_t SIZE_SMALL = 2;
constexpr int SIZE_SETS = 3;

constexpr int SKIN_SLOTS = 16;        // most tables a layout places
constexpr int BLOCK_PICTURES = 7;     // p0..p6, one per colour
constexpr int SPECIAL_PICTURES = 4;   // sp0..sp3
constexpr int SPELL_PICTURES = 21;    // spell7..spell27: a spell block's own picture (optional)
constexpr int FIRST_SPELL_PICTURE = 7;
constexpr int32_t MAX_ZONE_ROWS = 128;

// Arrows, indexed in the order the table decorations create them.
enum SkinArrowId { ARROW_LEFT = 0, ARROW_UP = 1, ARROW_RIGHT = 2, ARROW_DOWN = 3, SKIN_ARROWS = 4 };

// Button sections, in reading order.
enum SkinButtonId {
    LAUNCH_BUTTON = 0,
    FULLSCREEN_BUTTON,
    TEXTUP_BUTTON,
    TEXTDOWN_BUTTON,
    PLAYERUP_BUTTON,
    PLAYERDOWN_BUTTON,
    SKIN_BUTTONS
};

// A font as a skin gives it: face name ("NULL": the system's default face), a font file
// added while the program runs ("NULL": none), the height in pixels (0: a default height).
struct SkinFont {
    std::string font = NO_FONT_FILE;
    std::string file = NO_FONT_FILE;
    int32_t size = 0;
    bool bold = false;
    bool italic = false;
};

// A text placed at a screen position: the score counter, the held-spell name.
struct SkinLabel {
    int32_t x = 0;
    int32_t y = 0;
    SkinFont font;
    uint32_t color = WHITE_COLOUR;
};

struct SkinGeneral {
    int32_t screenx = 0;
    int32_t screeny = 0;
};

struct SkinBackground {
    std::string file = NO_PICTURE_FILE;  // black is its transparent colour
    int32_t posx = 0;
    int32_t posy = 0;
};

// The credit counter: its colour changes at 600, 1100 and 2500 credit.
struct SkinCredit {
    int32_t x = 0;
    int32_t y = 0;
    SkinFont font;
    std::array<uint32_t, 4> color = {WHITE_COLOUR, WHITE_COLOUR, WHITE_COLOUR, WHITE_COLOUR};
};

// The chat entry line; (posx, posy, maxlenght) is also its click zone.
struct SkinChatText {
    int32_t posx = 0;
    int32_t posy = 0;
    int32_t maxlenght = 0;
    uint32_t color = WHITE_COLOUR;
    SkinFont font;
};

// What the two message zones share: the newest row at (posx, posy), rows spacing apart.
struct SkinZone {
    int32_t posx = 0;
    int32_t posy = 0;
    int32_t spacing = 10;
    int32_t nbrrow = 10;  // kept within 1..MAX_ZONE_ROWS
    SkinFont font;
};

// The chat and game-message list; older rows go upward, wrapped at maxlenght pixels.
struct SkinChatZone : SkinZone {
    int32_t maxlenght = 0;
    uint32_t chatcolor = WHITE_COLOUR;
    uint32_t gamecolor = WHITE_COLOUR;
};

// The connected players; older rows go downward.
struct SkinConnectedZone : SkinZone {
    uint32_t color = WHITE_COLOUR;
};

// The column of held spells: the newest at (ppilex, ppiley), older ones upward by the
// yspaccing of size set ppilemode.
struct SkinPile {
    int32_t ppilex = 10;
    int32_t ppiley = 10;
    int32_t ppilemode = SIZE_SMALL;  // a value outside 0..2 (or none: 10) is clamped
    int32_t ppilemax = 10;           // read and kept; nothing limits the pile by it
};

struct SkinButton {
    bool present = false;  // posx given (not -1) and a file1
    int32_t posx = -1;
    int32_t posy = 0;
    uint32_t colorkey = NO_COLOUR_KEY;
    std::string file1 = NO_PICTURE_FILE;  // normal; its size is the clickable rectangle
    std::string file2 = NO_PICTURE_FILE;  // pressed
    std::string file3 = NO_PICTURE_FILE;  // disabled
    // The full-screen button while the game is in full screen, where a click brings the
    // window back (optional: windowfile1, windowfile2; without them it keeps its pictures).
    std::string windowFile1 = NO_PICTURE_FILE;
    std::string windowFile2 = NO_PICTURE_FILE;
};

// The name of the spell on top of the pile: pnamecolor1 for offensive, 2 for defensive.
struct SkinSpellName {
    int32_t x = 0;
    int32_t y = 0;
    SkinFont font;
    uint32_t pnamecolor1 = WHITE_COLOUR;
    uint32_t pnamecolor2 = WHITE_COLOUR;
};

// An arrow drawn beside every slot of a size set; x and y stay 0 unless a file is given.
struct SkinArrow {
    std::string file = NO_PICTURE_FILE;
    uint32_t colorkey = NO_COLOUR_KEY;
    int32_t x = 0;
    int32_t y = 0;
    bool Given() const { return file != NO_PICTURE_FILE; }
};

// The name label or the table-number label of a slot; offsets from the slot origin.
struct SkinSlotLabel {
    bool show = false;  // nameshow / tabnumshow
    int32_t x = 0;
    int32_t y = 0;
    SkinFont font;
    uint32_t color = WHITE_COLOUR;
};

// Sections big, medium and small.
struct SkinSizeSet {
    int32_t startx = 0;  // cell (0, 0) from the slot origin
    int32_t starty = 0;
    int32_t xspaccing = 10;
    int32_t yspaccing = 10;
    std::array<std::string, BLOCK_PICTURES> blockFiles;      // p0..p6
    std::array<std::string, SPECIAL_PICTURES> specialFiles;  // sp0..sp3
    std::array<std::string, SPELL_PICTURES> spellFiles;      // spell7..spell27
    int32_t futurx = 0;  // bottom block of the piece preview, from the slot origin
    int32_t futury = 0;
    std::array<SkinArrow, SKIN_ARROWS> arrows;  // by SkinArrowId
    SkinSlotLabel name;
    SkinSlotLabel tabnum;
    SkinSizeSet() {
        blockFiles.fill(NO_PICTURE_FILE);
        specialFiles.fill(NO_PICTURE_FILE);
        spellFiles.fill(NO_PICTURE_FILE);
    }
};

// One slot of a layout: its size set (kept within 0..2) and its origin.
struct SkinSlot {
    int32_t mode = SIZE_BIG;
    int32_t x = 0;
    int32_t y = 0;
};


// Everything a skin.ini holds, by section.
struct SkinValues {
    SkinGeneral general;
    SkinBackground background;
    SkinLabel score;
    SkinCredit credit;
    SkinChatText chattext;
    SkinChatZone chatzone;
    SkinConnectedZone connectedzone;
    SkinPile pile;
    std::array<SkinButton, SKIN_BUTTONS> buttons;  // by SkinButtonId
    SkinSpellName pname;
    std::array<SkinSizeSet, SIZE_SETS> sizeSets;  // big, medium, small
    // layouts[n][s]: slot s of the layout for n tables (sections 1p, 2p, 3p, 4p, 8p, 16p).
    std::array<std::array<SkinSlot, SKIN_SLOTS>, SKIN_SLOTS + 1> layouts;
    // layoutGiven[n]: the file has a section np (any count from 1 to 16 may have one).
    std::array<bool, SKIN_SLOTS + 1> layoutGiven{};
};
