/*
 * Flies one splinter from its cell along a thrown curve. Update works out the place afresh from
 * the elapsed time, so rounding does not add up, and Draw shows the shrinking picture while it
 * fits in the table. At the end of its lifetime the particle leaves the draw list, so a caller
 * must not touch it after that Update.
 */
#include "CParticleSprite.h"

#include <cmath>

#include "CSkinElements.h"
#include "CSkinImage.h"

CParticleSprite::CParticleSprite(CSkinElements& skin, double angle, double speed, double lifetime,
                                 int32_t column, int32_t row, int32_t slot, double gravity)
    : skin(skin),
      column(column),
      row(row),
      slot(slot),
      gravity(static_cast<int32_t>(gravity)),
      lifetime(lifetime),
      velocityX(std::cos(angle) * speed),
      velocityY(std::sin(angle) * speed) {
    startX = x = skin.CellX(column, row, slot);
    startY = y = skin.CellY(column, row, slot);
}

void CParticleSprite::Update(double seconds) {
    elapsed += seconds;
    const double t = 10 * elapsed;  // the velocities are per tenth of a second
    x = static_cast<int32_t>(static_cast<int32_t>(velocityX) * t + startX);
    // With velocityY -20 and gravity 9, after 0.2 s t is 2 and the splinter is 40 - 18 = 22 pixels
    // above its start.
    y = startY + static_cast<int32_t>(velocityY * t + 0.5 * gravity * t * t);
    if (elapsed >= lifetime) {
        RemoveFromDrawList(skin.Lists(), this);  // releases this particle: nothing after it
        return;
    }
}

int32_t CParticleSprite::Percent() const {
    // With a lifetime of 2 s this gives 50 at the start, 25 after 1 s and 0 at the end.
    return lifetime > 0 ? 50 - static_cast<int32_t>(elapsed * 50 / lifetime) : 0;
}

bool CParticleSprite::InsideTable() const {
    // The picture is drawn zoomed about the centre of its full-size place.
    const int32_t fullW = picture ? picture->Width() : 0, fullH = picture ? picture->Height() : 0;
    const int32_t w = fullW * Percent() / 100, h = fullH * Percent() / 100;
    const int32_t left = x + (fullW - w) / 2, top = y + (fullH - h) / 2;
    const GfxRect area = skin.TableArea(slot);
    return left >= area.left && top >= area.top && left + w <= area.right && top + h <= area.bottom;
}

GfxResult CParticleSprite::Draw() {
    if (!picture || lifetime <= 0 || !InsideTable()) return GFX_OK;
    return picture->DrawZoomed(x, y, Percent());
}
