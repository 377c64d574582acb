#pragma once
#include <cstdint>

// Result codes of the drawing toolkit: 32-bit values, negative = failure. Callers of the
// blits ignore failures (a picture off the back buffer or without pixels draws nothing).
using GfxResult = int32_t;

constexpr GfxResult GFX_OK = 0;
constexpr GfxResult GFX_FAIL = -1;              // any failed step of a creation
constexpr GfxResult GFX_INVALID_ARGUMENT = -2;  // missing text, surface or device
constexpr GfxResult GFX_NOT_IMPLEMENTED = -3;
constexpr GfxResult GFX_INVALID_POINTER = -4;   // Present without a back buffer
constexpr GfxResult GFX_SURFACE_LOST = -5;      // the renderer lost its textures: RestoreSurfaces
constexpr GfxResult GFX_WRONG_MODE = -6;        // the device must be re-created: InitDisplay
constexpr GfxResult GFX_OUTSIDE = -7;           // the blit does not fit the back buffer

inline bool GfxFailed(GfxResult r) { return r < 0; }

// Screen colours are red + 256 * green + 65536 * blue, as skin.ini writes them.
constexpr int32_t NO_COLOUR = -1;  // "no colour key"
constexpr int32_t MakeColour(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr int ColourRed(int32_t c) { return c & 0xFF; }
constexpr int ColourGreen(int32_t c) { return (c >> 8) & 0xFF; }
constexpr int ColourBlue(int32_t c) { return (c >> 16) & 0xFF; }

// A rectangle as the blits and the presentation use it: right and bottom are exclusive.
struct GfxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const GfxRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
