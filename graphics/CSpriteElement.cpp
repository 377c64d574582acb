#include "CSpriteElement.h"

#include "CSkinImage.h"

GfxResult CSpriteElement::Draw() {
    if (!picture) return GFX_INVALID_ARGUMENT;
    return picture->DrawAt(x, y);
}
