/*
 * Moves, pulses and draws one block of a table. StartDrop begins a one-row fall, Update carries it
 * on in time and sets the pulse zoom, and Draw takes the place from DrawPosition before handing it
 * to the picture. The effect state in skin.Effects() is shared: dropping blocks advance its clocks
 * in Update, and drawing blocks switch an effect off once its clock has run out.
 */
#include "CBlockSprite.h"

#include <algorithm>
#include <cmath>

#include "CSkinElements.h"
#include "CSkinImage.h"
#include "SpellCatalogue.h"

CBlockSprite::CBlockSprite(CSkinElements& skin) : skin(skin) {
    vortexStep = RandomReal(skin.Random(), -0.25, 0.25);
    vortexRadius = RandomReal(skin.Random(), 0.2, 1.0);
}

// The tiers are tested from the highest down, as a code past a higher threshold is past the lower
// ones too: 15 fails the test for 21 and stops at 14, the vertical pulse.
void CBlockSprite::SetCode(CSkinImage* p, int32_t c) {
    picture = p;
    if (c >= FirstKindOfTier(3))
        pulseKind = PULSE_HORIZONTAL;
    else if (c >= FirstKindOfTier(2))
        pulseKind = PULSE_VERTICAL;
    else if (c >= FirstKindOfTier(1))
        pulseKind = PULSE_BOTH;
    else
        pulseKind = PULSE_NONE;
    code = c;
}

// The row becomes the target at once, so callers of Row() see the block as landed while only
// animatedY still travels.
void CBlockSprite::StartDrop(int32_t milliseconds) {
    motion = MOTION_DROP;
    dropElapsed = 0.0;
    dropDuration = milliseconds * static_cast<double>(0.001f);
    dropStartRow = row;
    dropTargetRow = row + 1;
    row = row + 1;
}

void CBlockSprite::Update(double seconds) {
    CScreenEffects& fx = skin.Effects();
    if (motion == MOTION_DROP) {
        dropElapsed += seconds;
        // The view effects keep time only while blocks fall: a still table keeps its shake.
        if (fx.jitter.active) fx.jitter.clock += seconds;
        // A dropping block adds its own step to the shared clock, so ten blocks falling through a
        // 0.05 s frame advance it by 0.5 s.
        if (fx.vortex.active) fx.vortex.clock += seconds;
        if (row <= 1)
            SetVisible(false);
        else if (fx.gameRunning)
            SetVisible(true);
        // Tested before the division below, so a drop of zero duration ends here and never divides
        // by zero.
        if (dropElapsed >= dropDuration) {
            dropElapsed = 0.0;
            motion = MOTION_CELL;
            return;
        }
        const int32_t y0 = skin.CellY(column, dropStartRow, slot);
        const int32_t y1 = skin.CellY(column, dropTargetRow, slot);
        // With cells at 100 and 120 and a quarter of the duration gone, the block is at 105.
        animatedY = y0 + static_cast<int32_t>((y1 - y0) * dropElapsed / dropDuration);
    }
    if (motion == MOTION_CELL && row <= 0) SetVisible(false);

    const double t = fx.animClock;
    switch (pulseKind) {
        case PULSE_BOTH:
            // The cut at 1.0 holds the block at full size while the cosine is above 0.35; the
            // smallest zoom is about 65.
            zoom = static_cast<int32_t>(std::min(std::fabs(std::cos(4 * t)) + 0.65, 1.0) * 100);
            break;
        // The stronger spells beat on one axis, never down to a sliver: the symbol on the
        // block must stay readable.
        case PULSE_VERTICAL:
            zoom = static_cast<int32_t>((MIN_PULSE + (1.0 - MIN_PULSE) * std::fabs(std::cos(3 * t))) * 100);
            break;
        case PULSE_HORIZONTAL:
            zoom = static_cast<int32_t>((MIN_PULSE + (1.0 - MIN_PULSE) * std::fabs(std::cos(5 * t))) * 100);
            break;
        default:
            break;
    }
}

void CBlockSprite::DrawPosition(int32_t& x, int32_t& y) {
    if (motion == MOTION_ABSOLUTE) {
        x = column;
        y = row;
        return;
    }
    x = skin.CellX(column, row, slot);
    y = skin.CellY(column, row, slot);
    CScreenEffects& fx = skin.Effects();
    const bool localSlot = slot == skin.TableToSlot(fx.localTable);
    const int32_t hx = (skin.CellX(2, 1, slot) - skin.CellX(1, 1, slot)) / 2;
    bool shaken = false;
    if (fx.jitter.active && localSlot) {
        shaken = true;
        const int32_t hy = (skin.CellY(1, 2, slot) - skin.CellY(1, 1, slot)) / 2;
        const double clock = fx.jitter.clock;
        if (clock >= JITTER_END_CLOCK) fx.jitter.active = false;  // this draw still shakes
        // The shake grows with the clock: with hx 10, clock 40 gives 5 pixels either way and clock
        // 80 the whole half cell.
        const int32_t mx = static_cast<int32_t>(clock * 1.25 * hx * 0.01);
        const int32_t my = static_cast<int32_t>(clock * 1.25 * hy * 0.01);
        x += RandomInt(skin.Random(), -mx, mx);
        y += RandomInt(skin.Random(), -my, my);
    }
    if (fx.vortex.active && localSlot && !vortexExempt) {
        shaken = true;
        vortexAngle += vortexStep;
        if (fx.vortex.clock >= VORTEX_END_CLOCK) fx.vortex.active = false;  // still turns
        // The centre is taken anew from the cell at each draw, so the circling never drifts away.
        x = static_cast<int32_t>(x + std::cos(vortexAngle) * hx * vortexRadius);
        y = static_cast<int32_t>(y + std::sin(vortexAngle) * hx * vortexRadius);
    }
    if (shaken) {
        // Shaken or turned, a block stays inside its table's frame.
        const GfxRect area = skin.TableArea(slot);
        const int32_t w = 2 * hx, h = skin.CellY(1, 2, slot) - skin.CellY(1, 1, slot);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow.
        x = std::clamp(x, area.left, std::max(area.left, area.right - w));
        y = std::clamp(y, area.top, std::max(area.top, area.bottom - h));
    }
    // Comes last, so a falling block is shaken or turned only sideways.
    if (motion == MOTION_DROP) y = animatedY;
}

GfxResult CBlockSprite::Draw() {
    if (!picture || !IsVisible()) return GFX_OK;
    int32_t x = 0, y = 0;
    DrawPosition(x, y);
    const CScreenEffects& fx = skin.Effects();
    CSkinImage* shown = picture;
    if (fx.singleColour.active) {
        shown = skin.BlockImage(fx.singleColour.counter % COLOUR_COUNT,
                                skin.TableToSlot(fx.localTable));
        if (!shown) return GFX_OK;
    }
    switch (pulseKind) {
        case PULSE_BOTH: return shown->DrawZoomed(x, y, zoom);
        case PULSE_VERTICAL: return shown->DrawZoomedY(x, y, zoom);
        case PULSE_HORIZONTAL: return shown->DrawZoomedX(x, y, zoom);
        default: return shown->DrawAt(x, y);
    }
}
