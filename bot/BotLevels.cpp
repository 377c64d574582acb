/*
 * Holds the tuning table behind the computer players' levels and spreads opponents over a level
 * range.
 */
#include "BotLevels.h"

namespace {
// Rows rise from MIN_BOT_LEVEL without a gap, since they are looked up by position.
constexpr BotLevel LEVELS[] = {
    // level press reaction mistake pool misread hesitate lookahead lines fast leader lsd
    {1, 350, 550, 0.17, 5, 0.035, 0.08, 0.0, true, false, false, 0.0},
    {2, 300, 450, 0.18, 4, 0.04, 0.06, 0.0, true, true, false, 0.3},
    {3, 260, 400, 0.15, 3, 0.035, 0.03, 0.5, true, true, true, 0.5},
    {4, 210, 330, 0.13, 3, 0.04, 0.05, 0.6, true, true, true, 0.7},
    {5, 170, 270, 0.13, 3, 0.04, 0.05, 0.65, true, true, true, 0.85},
};
}  // namespace

const BotLevel& BotLevelSettings(int level) {
    if (level < MIN_BOT_LEVEL) level = MIN_BOT_LEVEL;
    if (level > MAX_BOT_LEVEL) level = MAX_BOT_LEVEL;
    return LEVELS[level - MIN_BOT_LEVEL];
}

int SpreadLevel(int lowest, int highest, int index, int count) {
    if (count < 2 || highest <= lowest) return lowest;
    const int span = highest - lowest;
    const int steps = count - 1;
    // Adding half of steps rounds to nearest: four from 1 to 5 get 1, 2, 4, 5.
    return lowest + (span * index + steps / 2) / steps;
}
