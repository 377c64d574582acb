#pragma once
#include <cstdint>

#include "CPlainElement.h"

class CSkinElements;
class CSkinImage;

// One block the player sees: at a cell of a table slot (or at a screen position in
// absolute mode), dropping one row over a given time, pulsing when it is a spell block,
// and bent by the view effects of the local table. Positions come from the skin's cell
// geometry at every draw. The picture belongs to the image registry. Window thread only.
// The smallest share of its size a pulsing spell block shrinks to.
constexpr double MIN_PULSE = 0.7;

class CBlockSprite : public CPlainElement {
public:
    enum Motion : int32_t { MOTION_CELL = 0, MOTION_DROP = 1, MOTION_ABSOLUTE = 2 };
    enum Pulse : int32_t { PULSE_NONE = 0, PULSE_BOTH = 1, PULSE_VERTICAL = 2, PULSE_HORIZONTAL = 3 };

    // Draws the vortex step, then the vortex radius, from the skin's generator.
    explicit CBlockSprite(CSkinElements& skin);

    // The picture and the code; the code picks the pulse (7.. both axes, 14.. vertical,
    // 21.. horizontal).
    void SetCode(CSkinImage* picture, int32_t code);
    // Moves one row down over `milliseconds`.
    void StartDrop(int32_t milliseconds);

    CSkinImage* Picture() const { return picture; }
    int32_t Code() const { return code; }
    int32_t PulseKind() const { return pulseKind; }
    int32_t Zoom() const { return zoom; }
    int32_t Motion() const { return motion; }
    void SetMotion(int32_t m) { motion = m; }
    int32_t Column() const { return column; }
    int32_t Row() const { return row; }
    int32_t Slot() const { return slot; }
    int32_t BlockId() const { return blockId; }
    int32_t AnimatedY() const { return animatedY; }
    void SetColumn(int32_t c) { column = c; }
    void SetRow(int32_t r) { row = r; }
    void SetSlot(int32_t s) { slot = s; }
    void SetBlockId(int32_t id) { blockId = id; }
    // Absolute mode keeps the screen position in column (x) and row (y).
    void SetCell(int32_t c, int32_t r, int32_t s) { column = c, row = r, slot = s; }
    void SetVortexExempt(bool on) { vortexExempt = on; }
    bool VortexExempt() const { return vortexExempt; }

    // Where the next Draw puts the picture, effects included (draws random numbers when
    // the jitter is on, turns the vortex): Draw uses it.
    void DrawPosition(int32_t& x, int32_t& y);

    void Update(double seconds) override;
    GfxResult Draw() override;

protected:
    ~CBlockSprite() override = default;

private:
    CSkinElements& skin;
    bool vortexExempt = false;
    int32_t blockId = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t slot = 0;
    int32_t motion = MOTION_CELL;
    int32_t pulseKind = PULSE_NONE;
    int32_t code = 0;
    double vortexStep = 0.0;    // radians added per draw
    double vortexRadius = 0.0;  // of half a cell
    double vortexAngle = 0.0;
    double dropElapsed = 0.0;   // seconds
    double dropDuration = 0.0;
    int32_t dropTargetRow = 0;
    int32_t dropStartRow = 0;
    int32_t animatedY = 0;
    int32_t zoom = 100;         // pulse percentage
    CSkinImage* picture = nullptr;
};
