#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "Canvas.h"

// One generated skin: its screen size, the three table sizes and its colours. The layout
// (ScreenPlan) and every picture follow from these numbers.

// A table size: block pictures of cell x cell; a frame of 'border' pixels around the grid
// with a header strip for the name and table-number labels.
struct TableSize {
    int cell;
    int border;
    int header;
    int labelSize;  // text height of both labels
    int FrameWidth() const { return 2 * border + 7 * cell; }
    int FrameHeight() const { return 2 * border + header + 15 * cell; }
    int GridX() const { return border; }
    int GridY() const { return border + header; }
};

struct Theme {
    std::string name;
    int screenW;
    int screenH;
    std::array<TableSize, 3> sizes;  // big, medium, small
    int margin;
    int gap;
    int sidePanelW;
    int logoH;
    int captionSize;  // "NEXT", "SCORE"... painted into the background
    int counterSize;
    int spellNameSize;
    int pileCount;  // spells the pile has room for
    int buttonH;
    int chatSize;
    int chatSpacing;
    int entryH;
    int scrollButton;  // side of the square scroll buttons
    bool night;        // starfield and neon instead of the daylight look

    Rgba skyTop, skyBottom;   // background gradient
    Rgba panel, panelEdge;    // panels and wells
    Rgba frameLight, frameDark;
    Rgba well;                // behind the blocks
    Rgba accent, accent2;     // highlights, launch button
    Rgba text, textDim;
    std::array<uint32_t, 7> blockColours;
};

Theme DaylightTheme();  // "Mivara 800-600"
Theme NightTheme();     // "Mivara 1024-768 Night"
