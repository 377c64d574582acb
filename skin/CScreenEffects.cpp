/*
 * Scales one 15-bit draw into a range; the 64-bit product keeps wide ranges from overflowing
 * before the division.
 */
#include "CScreenEffects.h"

#include "CRandom.h"

int32_t RandomInt(CRandom& random, int32_t a, int32_t b) {
    const int64_t r = random.Next();
    return a + static_cast<int32_t>(r * (static_cast<int64_t>(b) - a) / 32768);
}

double RandomReal(CRandom& random, double a, double b) {
    const double r = random.Next();
    return a + r / (32767 / (b - a) + 1);
}
