/*
 * Draws a borrowed picture at a fixed place and tells whether it hides the whole screen.
 */
#include "CSpriteElement.h"

#include "CSkinImage.h"

GfxResult CSpriteElement::Draw() {
    if (!picture) return GFX_INVALID_ARGUMENT;
    return picture->DrawAt(x, y);
}

// A picture 1024 wide at x = -24 reaches column 1000: enough for a width of 1000, not 1001.
bool CSpriteElement::CoversScreen(int width, int height) const {
    const CDrawSurface* surface = picture ? picture->Surface() : nullptr;
    return surface && x <= 0 && y <= 0 && surface->Width() + x >= width &&
           surface->Height() + y >= height && surface->Opaque();
}
