#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The game's icon, drawn from one description so that the bitmaps and the SVG agree: a deep
// blue tile with a gold rim, a falling piece of two blocks above a line of three green ones
// about to vanish. Coordinates are in units of a 48-unit square.
struct IconShape {
    float x, y, w, h, radius;
    uint32_t top, bottom;  // 0xRRGGBBAA, a vertical gradient
    bool highlight;        // a soft light on the upper half, as on the game's blocks
};

constexpr float ICON_UNITS = 48.0f;

const std::vector<IconShape>& IconShapes();

// RGBA pixels of the icon at size × size, anti-aliased.
std::vector<uint8_t> RenderIcon(int size);

// The same icon as an SVG document.
std::string IconSvg();
