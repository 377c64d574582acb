/*
 * Looks up a level's playing style in a fixed table after pulling the level into range, so the
 * returned reference stays valid for the whole run.
 */
#include "BotLevels.h"

namespace {
constexpr BotLevel LEVELS[] = {
    // level press reaction mistake pool preview lines fast leader lsd
    {1, 600, 700, 0.5, 8, false, false, false, false, 0.5},
    {2, 400, 500, 0.3, 5, false, true, true, false, 0.35},
    {3, 250, 350, 0.15, 3, false, true, true, true, 0.2},
    {4, 150, 220, 0.05, 2, true, true, true, true, 0.1},
    {5, 80, 120, 0.0, 1, true, true, true, true, 0.0},
};
}  // namespace

const BotLevel& BotLevelSettings(int level) {
    if (level < MIN_BOT_LEVEL) level = MIN_BOT_LEVEL;
    if (level > MAX_BOT_LEVEL) level = MAX_BOT_LEVEL;
    // Rows stand in level order, so level 3 reads index 2.
    return LEVELS[level - MIN_BOT_LEVEL];
}
