// SPDX-License-Identifier: GPL-3.0-or-later
// Timed spell effects, bomb blasts and the landing of special pieces.
#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"

namespace {
constexpr int32_t XTASY_TICK_EVENT = 0;
constexpr int32_t XTASY_END_EVENT = 1;
// The middle columns a meteor clears.
constexpr int METEOR_FIRST_COLUMN = 2;
constexpr int METEOR_LAST_COLUMN = 4;
// Blast rings: eight cells clockwise from the upper left, each a little later than the last.
constexpr int RING_CELLS = 8;
constexpr int RING_OFFSETS[RING_CELLS][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                             {1, 1},   {1, 0},  {1, -1}, {0, -1}};
constexpr uint32_t RING_DELAYS[RING_CELLS] = {1, 200, 400, 600, 800, 1000, 1200, 1400};
constexpr uint32_t SMALL_BOMB_SECOND_DELAY = 201;
constexpr uint32_t RING_SECOND_DELAY = 200;
}  // namespace

void CGameEngine::EffectTimer(TimerId id, int32_t selector) {
    switch (selector) {
    case EFFECT_GRAVITY_END:
        // Runs after the game too; the fall timer then ticks without effect.
        if (id != gravityEndTimer) return;
        gravityEndTimer = NO_TIMER;
        PlaySample(SoundSample::GRAVITY_END);
        normalPeriod = baseNormalPeriod;
        fastPeriod = baseFastPeriod;
        fallPeriod = normalPeriod;
        RestartFallTimer();
        Raise(GameEventType::GRAVITY_END, 0);
        break;
    case EFFECT_LSD_END:
        if (id != lsdEndTimer) return;
        lsdEndTimer = NO_TIMER;
        PlaySample(SoundSample::LSD_END);
        Raise(GameEventType::LSD, 1);
        break;
    case EFFECT_RANDOM_START_END:
        if (id != randomStartEndTimer) return;
        randomStartEndTimer = NO_TIMER;
        randomStart = false;
        break;
    case EFFECT_METEOR:
        MeteorStrike();
        break;
    case EFFECT_XTASY_TICK:
        // A second Xtasy sets the count back and runs its own chain on the same count.
        Raise(GameEventType::XTASY, XTASY_TICK_EVENT);
        if (xtasyTicks <= 0) {
            Raise(GameEventType::XTASY, XTASY_END_EVENT);
        } else {
            --xtasyTicks;
            StartTimer(XTASY_TICK_MS, TIMER_RESOLUTION, false, TimerKind::Effect,
                       EFFECT_XTASY_TICK);
        }
        break;
    default:
        break;
    }
}

void CGameEngine::MeteorStrike() {
    if (!HasTable()) return;
    for (int y = 0; y < TABLE_ROWS; ++y)
        for (int x = METEOR_FIRST_COLUMN; x <= METEOR_LAST_COLUMN; ++x) ClearCell(x, y);
    RebuildTable(ownTable);
    GravityStep();
}

void CGameEngine::SpecialLanding(int32_t column, int32_t row, int32_t top) {
    if (!HasTable()) return;
    switch (top) {
    case SpecialTop::SMALL_BOMB:
        PlaySample(SoundSample::SMALL_BOMB);
        BlastRing(column, row, 1, SMALL_BOMB_SECOND_DELAY);
        RebuildTable(ownTable);
        GravityStep();
        break;
    case SpecialTop::COLOUR_REMOVER:
        RemoveColour(column, row);
        break;
    case SpecialTop::MAXI_BOMB:
        PlaySample(SoundSample::MAXI_BOMB);
        BlastRing(column, row, 1, RING_SECOND_DELAY);
        BlastRing(column, row, 2, RING_SECOND_DELAY);
        RebuildTable(ownTable);
        GravityStep();
        break;
    case SpecialTop::RAIN_DROP:
        PlaceBlock(column, row, pieceCodes.middle);
        break;
    case SpecialTop::LAST_RAIN_DROP:
        PlaceBlock(column, row, pieceCodes.middle);
        rainMode = false;
        normalPeriod = baseNormalPeriod;
        fastPeriod = baseFastPeriod;
        fallPeriod = normalPeriod;
        RestartFallTimer();
        RebuildTable(ownTable);
        GravityStep();
        break;
    case SpecialTop::ACID_RAIN:
        // Its blocks were destroyed while it fell; the cells catch up now.
        RebuildTable(ownTable);
        GravityStep();
        break;
    default:
        break;
    }
}

void CGameEngine::RemoveColour(int32_t column, int32_t row) {
    // On the floor there is nothing to take the colour from: nothing at all happens.
    if (row >= TABLE_ROWS - 1) return;
    PlaySample(SoundSample::COLOUR_REMOVER);
    int8_t colour = Cell(column, row + 1);
    // The block it rested on may have been blasted away during the wait: no colour then.
    if (colour >= 0) {
        for (int y = 0; y < TABLE_ROWS; ++y)
            for (int x = 0; x < TABLE_COLUMNS; ++x)
                if (Cell(x, y) == colour) ClearCell(x, y);
    }
    RebuildTable(ownTable);
    GravityStep();
}

void CGameEngine::BlastRing(int32_t column, int32_t row, int distance, uint32_t secondDelay) {
    for (int i = 0; i < RING_CELLS; ++i) {
        int x = column + RING_OFFSETS[i][0] * distance;
        int y = row + RING_OFFSETS[i][1] * distance;
        if (x < 0 || x >= TABLE_COLUMNS || y < 0 || y >= TABLE_ROWS) continue;
        // The id is taken now: a block that falls meanwhile is still the one blasted.
        uint32_t delay = i == 1 ? secondDelay : RING_DELAYS[i];
        StartTimer(delay, TIMER_RESOLUTION, false, TimerKind::Blast, BlockIdAt(x, y));
    }
}

void CGameEngine::BlastCell(int32_t id) {
    if (!HasTable()) return;
    Raise(GameEventType::BLOCK_REMOVED, id, ownTable, Code(RemoveReason::BLAST));
    RemoveBlock(id, ownTable);
    RebuildTable(ownTable);
    GravityStep();
}
