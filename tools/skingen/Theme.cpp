/*
 * Holds the numbers and colours of the two generated skins, one function per theme, each returning
 * a filled Theme by value. The daylight theme takes its block colours from the shared table here,
 * while the night theme lists its own.
 */
#include "Theme.h"

namespace {
// The seven block colours; each block also carries its own symbol (BlockArt).
constexpr std::array<uint32_t, 7> BLOCKS = {0xE53935, 0x43A047, 0x1E88E5, 0xFDD835,
                                            0x8E24AA, 0x00ACC1, 0xFB8C00};
}  // namespace

// Theme gives its plain number members no defaults, so a field added there must be set in both
// functions or it is read uninitialised.
Theme DaylightTheme() {
    Theme t;
    // The name is also the skin's folder name under the output folder.
    t.name = "Mivara 800-600";
    t.screenW = 800;
    t.screenH = 600;
    // The order is cell, border, header, label size. The big table's frame is thus 2*8 + 7*24 =
    // 184 wide and 2*8 + 18 + 15*24 = 394 high.
    t.sizes = {TableSize{24, 8, 18, 12}, TableSize{12, 5, 14, 10}, TableSize{8, 3, 11, 8}};
    t.margin = 10;
    t.gap = 10;
    t.sidePanelW = 136;
    t.logoH = 34;
    t.captionSize = 10;
    t.counterSize = 20;
    t.spellNameSize = 11;
    t.pileCount = 8;
    t.buttonH = 34;
    t.chatSize = 12;
    t.chatSpacing = 14;
    t.entryH = 22;
    t.scrollButton = 22;
    t.night = false;
    t.skyTop = Hex(0x1F4F7A);
    t.skyBottom = Hex(0x0A1B30);
    t.panel = Hex(0x10263F);
    t.panelEdge = Hex(0x4C7FAE);
    t.frameLight = Hex(0x9CC4E4);
    t.frameDark = Hex(0x2C557D);
    t.well = Hex(0x0B1626);
    t.accent = Hex(0xF2B33D);
    t.accent2 = Hex(0x3FC1E0);
    t.text = Hex(0xF4F7FB);
    t.textDim = Hex(0x9FB7CF);
    t.blockColours = BLOCKS;
    return t;
}

Theme NightTheme() {
    Theme t;
    t.name = "Mivara 1024-768 Night";
    t.screenW = 1024;
    t.screenH = 768;
    // The big frame comes to 2*9 + 7*28 = 214 by 2*9 + 20 + 15*28 = 458.
    t.sizes = {TableSize{28, 9, 20, 13}, TableSize{14, 5, 15, 11}, TableSize{9, 3, 12, 9}};
    t.margin = 14;
    t.gap = 12;
    t.sidePanelW = 150;
    t.logoH = 44;
    t.captionSize = 12;
    t.counterSize = 24;
    t.spellNameSize = 13;
    t.pileCount = 8;
    t.buttonH = 36;
    t.chatSize = 13;
    t.chatSpacing = 16;
    t.entryH = 24;
    t.scrollButton = 24;
    t.night = true;
    t.skyTop = Hex(0x1A1240);
    t.skyBottom = Hex(0x05040F);
    t.panel = Hex(0x140E2E);
    t.panelEdge = Hex(0x6A4FC8);
    t.frameLight = Hex(0x6A58C0);
    t.frameDark = Hex(0x1E1648);
    t.well = Hex(0x07051A);
    t.accent = Hex(0xFF4FD8);
    t.accent2 = Hex(0x37E0FF);
    t.text = Hex(0xF1EEFF);
    t.textDim = Hex(0xA69BD6);
    t.blockColours = {0xFF3D57, 0x3DDC84, 0x3D8BFF, 0xFFE03D, 0xB45CFF, 0x2DE2E6, 0xFF9A3D};
    return t;
}
