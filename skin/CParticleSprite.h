#pragma once
#include <cstdint>

#include "CPlainElement.h"

class CSkinElements;
class CSkinImage;

// A splinter of a removed block of the local table: thrown from its cell, falling under
// the particle gravity of the moment, shrinking from half the block's size to nothing.
// It takes itself off the draw list (and is released) when its lifetime is over.
class CParticleSprite : public CPlainElement {
public:
    // angle in radians (negative is upward), speed in pixels per tenth of a second,
    // lifetime in seconds; gravity is truncated toward zero.
    CParticleSprite(CSkinElements& skin, double angle, double speed, double lifetime,
                    int32_t column, int32_t row, int32_t slot, double gravity);

    void SetPicture(CSkinImage* p) { picture = p; }
    CSkinImage* Picture() const { return picture; }
    int32_t X() const { return x; }
    int32_t Y() const { return y; }
    double Lifetime() const { return lifetime; }
    // Its picture at its present size lies wholly inside its table's cells: only then is it
    // drawn (a splinter thrown past the frame is gone behind it).
    bool InsideTable() const;
    int32_t Gravity() const { return gravity; }

    void Update(double seconds) override;
    GfxResult Draw() override;

protected:
    ~CParticleSprite() override = default;

private:
    int32_t Percent() const;  // of the picture's size, shrinking from 50 to 0

    CSkinElements& skin;
    int32_t column, row, slot;
    int32_t gravity;
    double elapsed = 0.0;
    double lifetime;
    double velocityX, velocityY;
    int32_t startX, startY, x, y;
    CSkinImage* picture = nullptr;
};
