/*
 * Works out where everything on the screen goes, from the sizes and colours of a theme. PlanScreen
 * builds each rectangle from earlier ones: local table, side panel, buttons, opponents' area, then
 * the band below, so its steps cannot be moved freely. The size sets, layouts, counters and text
 * zones are then derived from those rectangles, and PlaceOpponents spreads the other tables over
 * their area. The file name functions give the names the plan records for its pictures. A theme
 * that does not fit is reported through the error text, not the return value.
 */
#include "ScreenPlan.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const SIZE_WORDS[SIZE_SETS] = {"big", "medium", "small"};
// Indexed by the picture numbers PlanScreen passes to ArrowFile as plain numbers: 0 for the frame,
// then up, right and down.
const char* const ARROW_WORDS[SKIN_ARROWS] = {"frame", "up", "right", "down"};
const char* const BUTTON_WORDS[SKIN_BUTTONS] = {"launch", "screen", "chatup",
                                                "chatdown", "playersup", "playersdown"};

// The size set and the columns of the opponents' grid for each table count.
struct OpponentGrid {
    // Counts the local table too, so the grid holds one frame fewer.
    int tables;
    int sizeSet;
    int columns;
};
// For 16 tables, 15 opponents in 5 columns make three full rows; for 8, seven in 4 columns make a
// row of four and one of three.
constexpr OpponentGrid GRIDS[] = {{2, SIZE_BIG, 1},    {3, SIZE_BIG, 2},   {4, SIZE_MEDIUM, 3},
                                  {8, SIZE_MEDIUM, 4}, {16, SIZE_SMALL, 5}};

// Width the game gives a two-digit table number, as the layout check reckons it.
int TwoDigits(int size) { return static_cast<int>(std::ceil(2 * 0.62 * size)); }

// The file and italic fields keep the defaults of SkinFont.
SkinFont Face(int size, bool bold) {
    SkinFont f;
    f.font = "DejaVu Sans";
    f.size = size;
    f.bold = bold;
    return f;
}

// Packs red into the lowest byte, the order IniText::Colour writes; alpha is dropped. Clamping
// first keeps a channel from spilling into the next. Red 1 and green 0.5 give 255 + 256 * 128 =
// 33023.
uint32_t Colour(const Rgba& c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return b(c.r) + 256 * b(c.g) + 65536 * b(c.b);
}

// Opponent frames spread evenly over the area, rows centred, the last row too.
bool PlaceOpponents(const Box& area, const TableSize& size, int count, int columns,
                    SkinSlot* slots, int sizeSet) {
    // Division rounded up: seven frames in four columns need (7 + 3) / 4 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    const float fw = size.FrameWidth(), fh = size.FrameHeight();
    // One gap more than there are rows, as there is space above the first and below the last.
    const float gapY = (area.Height() - rows * fh) / (rows + 1);
    // Rows need at least 4 pixels between them, while frames side by side may touch. On failure
    // the slots are left as they were.
    if (area.Width() < columns * fw || gapY < 4) return false;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int inRow = std::min(columns, count - row * columns);
        // Worked out for each row, which is what centres a short last one. In an area 1000 wide
        // with frames of 160, a row of four has gaps of 72 and a row of three gaps of 130.
        const float gapX = (area.Width() - inRow * fw) / (inRow + 1);
        const int col = i % columns;
        SkinSlot& s = slots[i];
        s.mode = sizeSet;
        s.x = static_cast<int>(area.x0 + gapX + col * (fw + gapX));
        s.y = static_cast<int>(area.y0 + gapY + row * (fh + gapY));
    }
    return true;
}

}  // namespace

std::string BlockFile(int z, int colour) {
    return std::string(SIZE_WORDS[z]) + "_block" + std::to_string(colour) + ".bmp";
}
std::string SpecialFile(int z, int special) {
    return std::string(SIZE_WORDS[z]) + "_special" + std::to_string(special) + ".bmp";
}
// The kind counts from FIRST_SPELL_PICTURE, unlike the index into spellFiles.
std::string SpellFile(int z, int kind) {
    return std::string(SIZE_WORDS[z]) + "_spell" + std::to_string(kind) + ".bmp";
}
std::string ArrowFile(int z, int arrow) {
    return std::string(SIZE_WORDS[z]) + "_" + ARROW_WORDS[arrow] + ".bmp";
}
// States run from 1 to 3; entry 0 just fills the unused place. Button 0 in state 1 gives
// "button_launch_normal.bmp".
std::string ButtonFile(int button, int state) {
    static const char* const STATES[] = {"", "normal", "pressed", "disabled"};
    return std::string("button_") + BUTTON_WORDS[button] + "_" + STATES[state] + ".bmp";
}

// On failure this returns early with a plan that is only partly filled. The error text is not
// touched on success, so the caller should pass an empty string and test it afterwards.
ScreenPlan PlanScreen(const Theme& t, std::string& error) {
    ScreenPlan p;
    const TableSize& big = t.sizes[SIZE_BIG];
    const int m = t.margin, g = t.gap;
    p.general = {t.screenW, t.screenH};
    p.background.file = "background.bmp";

    // Left: the local table, its side panel, the two big buttons below both.
    p.localFrame = {float(m), float(m), float(m + big.FrameWidth()), float(m + big.FrameHeight())};
    // Shares its top and bottom with the local frame, so the height of the big table limits what
    // can be stacked in the panel.
    p.sidePanel = {p.localFrame.x1 + g, p.localFrame.y0, p.localFrame.x1 + g + t.sidePanelW,
                   p.localFrame.y1};
    const float buttonsY = p.localFrame.y1 + 6;
    p.buttonBoxes[LAUNCH_BUTTON] = {p.localFrame.x0, buttonsY, p.localFrame.x1, buttonsY + t.buttonH};
    p.buttonBoxes[FULLSCREEN_BUTTON] = {p.sidePanel.x0, buttonsY, p.sidePanel.x1,
                                        buttonsY + t.buttonH};
    // Ends level with the bottom of the two big buttons. The chat band starts from this lower
    // edge.
    p.opponents = {p.sidePanel.x1 + g + 2, float(m), float(t.screenW - m), buttonsY + t.buttonH};

    // Side panel, top to bottom: logo, next piece, score, credit, held spells.
    const float px0 = p.sidePanel.x0, px1 = p.sidePanel.x1;
    const float cap = t.captionSize + 4.0f, pad = 6;
    float y = p.sidePanel.y0;
    p.logo = {px0, y, px1, y + t.logoH};
    y = p.logo.y1 + pad;
    // The lambda moves the shared y down, so the order of the calls is the order on screen. With a
    // caption height of 16, inner 60 and pad 6, the well is 72 high and y advances by 94.
    auto captionAndWell = [&](Box& caption, Box& well, float inner) {
        caption = {px0, y, px1, y + cap};
        well = {px0, caption.y1, px1, caption.y1 + inner + 2 * pad};
        y = well.y1 + pad;
    };
    captionAndWell(p.nextCaption, p.nextWell, 3.0f * big.cell);
    captionAndWell(p.scoreCaption, p.scoreWell, float(t.counterSize));
    captionAndWell(p.creditCaption, p.creditWell, float(t.counterSize));
    const TableSize& pileSize = t.sizes[SIZE_MEDIUM];
    // Room for the line with the spell's name, a pad, and the pile of blocks at the medium cell
    // size.
    captionAndWell(p.spellCaption, p.spellWell,
                   t.spellNameSize + pad + float(t.pileCount * pileSize.cell));
    // The spell well is the last one stacked, so testing its lower edge covers the whole column.
    if (p.spellWell.y1 > p.sidePanel.y1) {
        error = "the side panel is taller than the local table";
        return p;
    }

    // The local slot: the preview's bottom block, three blocks down from the well's top.
    for (int z = 0; z < SIZE_SETS; ++z) {
        const TableSize& s = t.sizes[z];
        SkinSizeSet& set = p.sizeSets[z];
        set.startx = s.GridX();
        set.starty = s.GridY();
        set.xspaccing = s.cell;
        set.yspaccing = s.cell;
        for (int c = 0; c < BLOCK_PICTURES; ++c) set.blockFiles[c] = BlockFile(z, c);
        for (int k = 0; k < SPECIAL_PICTURES; ++k) set.specialFiles[k] = SpecialFile(z, k);
        for (int k = 0; k < SPELL_PICTURES; ++k)
            set.spellFiles[k] = SpellFile(z, FIRST_SPELL_PICTURE + k);
        // Only the local slot shows a preview, and it is always big; the other sizes
        // point at the same place beside their frame.
        set.futurx = static_cast<int>(p.nextWell.Cx() - big.cell / 2.0f - p.localFrame.x0);
        // Measured from the frame's corner, hence the subtraction. With the well at y 100, cell 24
        // and the frame at 8, it is 100 + 6 + 48 - 8 = 146, the top of the third block.
        set.futury = static_cast<int>(p.nextWell.y0 + pad + 2 * big.cell - p.localFrame.y0);
        if (z != SIZE_BIG) {
            set.futurx = s.FrameWidth() + 2;
            set.futury = s.GridY() + 2 * s.cell;
        }
        // Red and blue are equal in this key, so it reads the same whichever of them is in the low
        // byte.
        const uint32_t key = 0xFF00FF;
        SkinArrow& frame = set.arrows[ARROW_LEFT];  // the whole frame: drawn first
        frame.file = ArrowFile(z, 0);
        frame.colorkey = key;
        SkinArrow& up = set.arrows[ARROW_UP];
        up.file = ArrowFile(z, 1);
        up.colorkey = key;
        // The ornament is two borders wide, so stepping back one border centres it: a frame of 160
        // with border 8 gives 72 to 88.
        up.x = s.FrameWidth() / 2 - s.border;
        up.y = 0;
        SkinArrow& right = set.arrows[ARROW_RIGHT];
        right.file = ArrowFile(z, 2);
        right.colorkey = key;
        right.x = s.FrameWidth() - s.border;
        // Half the height of the fifteen rows, less one border, as this picture is two borders
        // high.
        right.y = s.GridY() + 15 * s.cell / 2 - s.border;
        SkinArrow& down = set.arrows[ARROW_DOWN];
        down.file = ArrowFile(z, 3);
        down.colorkey = key;
        down.x = s.FrameWidth() / 2 - s.border;
        down.y = s.FrameHeight() - s.border;

        const int labelY = s.border + (s.header - s.labelSize) / 2;
        set.name.show = true;
        set.name.x = s.border + 3;
        set.name.y = labelY;
        set.name.font = Face(s.labelSize, true);
        set.name.color = Colour(t.text);
        set.tabnum.show = true;
        // Leaves room for two digits before the 3 pixel space at the right border. Size 12
        // reserves 15 pixels.
        set.tabnum.x = s.FrameWidth() - s.border - 3 - TwoDigits(s.labelSize);
        set.tabnum.y = labelY;
        set.tabnum.font = Face(s.labelSize, true);
        set.tabnum.color = Colour(t.accent);
    }

    // Layouts: the local table at the left in every one, the others in a grid.
    for (int n : TABLE_COUNTS) {
        auto& slots = p.layouts[n];
        slots[0] = SkinSlot{SIZE_BIG, int(p.localFrame.x0), int(p.localFrame.y0)};
        // A count added to TABLE_COUNTS needs a row in GRIDS as well, since without a match no
        // opponents are placed.
        for (const OpponentGrid& grid : GRIDS) {
            if (grid.tables != n) continue;
            // Slot 0 is the local table, so the others start at slot 1 and number n - 1.
            if (!PlaceOpponents(p.opponents, t.sizes[grid.sizeSet], n - 1, grid.columns, &slots[1],
                                grid.sizeSet)) {
                error = "the opponents of " + std::to_string(n) + " tables do not fit";
                return p;
            }
        }
    }

    // Counters and the held spells, inside their wells.
    p.score.x = int(px0 + pad + 4);
    p.score.y = int(p.scoreWell.y0 + pad);
    p.score.font = Face(t.counterSize, true);
    p.score.color = Colour(t.text);
    p.credit.x = p.score.x;
    p.credit.y = int(p.creditWell.y0 + pad);
    p.credit.font = Face(t.counterSize, true);
    // Written in this order as creditcolor1 to creditcolor4.
    p.credit.color = {Colour(t.textDim), Colour(t.accent2), Colour(Hex(0x7CF07C)), Colour(t.accent)};
    p.pname.x = int(px0 + pad);
    p.pname.y = int(p.spellWell.y0 + pad);
    p.pname.font = Face(t.spellNameSize, true);
    p.pname.pnamecolor1 = Colour(Hex(0xFF6B6B));  // offensive
    p.pname.pnamecolor2 = Colour(Hex(0x7CF07C));  // defensive
    p.pile.ppilemode = SIZE_MEDIUM;
    p.pile.ppilemax = t.pileCount;
    p.pile.ppilex = int(p.spellWell.Cx() - pileSize.cell / 2.0f);
    // The top edge of a block that rests on the well's lower padding.
    p.pile.ppiley = int(p.spellWell.y1 - pad - pileSize.cell);

    // Bottom band: chat on the left, the connected players on the right.
    const float bandY = p.opponents.y1 + g;
    const float bandY1 = t.screenH - m;
    // Rounded so that the panels meet the gap on whole pixels: 1024 gives 670.72, hence 671.
    const float split = std::round(t.screenW * 0.655f);
    p.chatPanel = {float(m), bandY, split, bandY1};
    p.playersPanel = {split + g, bandY, float(t.screenW - m), bandY1};
    const int sb = t.scrollButton;
    const float inner = 10;
    // Stops short of the scroll buttons' column, 10 pixels before their left side.
    p.chatEntry = {p.chatPanel.x0 + inner - 4, bandY1 - 8 - t.entryH,
                   p.chatPanel.x1 - inner - sb - 8, bandY1 - 8};
    p.chattext.posx = int(p.chatPanel.x0 + inner);
    p.chattext.posy = int(p.chatEntry.Cy() - t.chatSize / 2.0f);
    p.chattext.maxlenght = int(p.chatEntry.x1 - 4 - p.chattext.posx);
    p.chattext.color = Colour(t.text);
    p.chattext.font = Face(t.chatSize, false);
    p.chatzone.posx = p.chattext.posx;
    // This is the lowest chat row, just above the entry field; the row count below is reckoned
    // upwards from it.
    p.chatzone.posy = int(p.chatEntry.y0 - 6 - t.chatSize);
    p.chatzone.maxlenght = p.chattext.maxlenght;
    p.chatzone.spacing = t.chatSpacing;
    // The steps that fit above the lowest row, plus that row. With posy 700, a top limit of 600
    // and spacing 16, 100 / 16 gives 6, so 7 rows.
    p.chatzone.nbrrow = int((p.chatzone.posy - (bandY + 8)) / t.chatSpacing) + 1;
    p.chatzone.chatcolor = Colour(t.text);
    p.chatzone.gamecolor = Colour(t.accent);
    p.chatzone.font = Face(t.chatSize, false);
    const float sbx = p.chatPanel.x1 - 8 - sb;
    p.buttonBoxes[TEXTUP_BUTTON] = {sbx, bandY + 8, sbx + sb, bandY + 8 + sb};
    p.buttonBoxes[TEXTDOWN_BUTTON] = {sbx, p.chatEntry.y1 - sb, sbx + sb, p.chatEntry.y1};

    p.playersCaption = {p.playersPanel.x0 + inner, bandY + 4, p.playersPanel.x1 - sb - 16,
                        bandY + 4 + t.captionSize + 6};
    p.connectedzone.posx = int(p.playersPanel.x0 + inner);
    p.connectedzone.posy = int(p.playersCaption.y1 + 4);
    p.connectedzone.spacing = t.chatSpacing;
    const int lineSize = t.chatSize - 1;
    // Reckoned downwards from the first row, and the last must fit with its full text height. From
    // 640 to a limit of 760 with size 11 and spacing 16, 109 / 16 gives 6, so 7 rows.
    p.connectedzone.nbrrow = int((bandY1 - 8 - lineSize - p.connectedzone.posy) / t.chatSpacing) + 1;
    p.connectedzone.color = Colour(t.text);
    p.connectedzone.font = Face(lineSize, false);
    const float pbx = p.playersPanel.x1 - 8 - sb;
    p.buttonBoxes[PLAYERUP_BUTTON] = {pbx, bandY + 8, pbx + sb, bandY + 8 + sb};
    p.buttonBoxes[PLAYERDOWN_BUTTON] = {pbx, bandY1 - 8 - sb, pbx + sb, bandY1 - 8};

    // Has to come after all six boxes are set, since the positions are copied from them here.
    for (int b = 0; b < SKIN_BUTTONS; ++b) {
        SkinButton& button = p.buttons[b];
        button.present = true;
        button.posx = int(p.buttonBoxes[b].x0);
        button.posy = int(p.buttonBoxes[b].y0);
        button.colorkey = 0xFF00FF;
        button.file1 = ButtonFile(b, 1);
        button.file2 = ButtonFile(b, 2);
        button.file3 = ButtonFile(b, 3);
    }
    // In full screen the button says what it then does.
    p.buttons[FULLSCREEN_BUTTON].windowFile1 = "button_window_normal.bmp";
    p.buttons[FULLSCREEN_BUTTON].windowFile2 = "button_window_pressed.bmp";
    return p;
}
