// Lines of three, their removal, loose blocks falling, combos, score and credit, and the
// pieces that credit buys.
#include <algorithm>

#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"

namespace {
constexpr int32_t POINTS_PER_BLOCK = 100;
constexpr int32_t COMBO_FACTOR = 4;  // a clear that follows a clear without a landing

// Credit tiers of spell pieces: the credit needed (and spent) and the first kind drawn.
struct SpellTier {
    int32_t cost;
    int32_t firstKind;
};
constexpr SpellTier SPELL_TIERS[] = {{2500, 21}, {1100, 14}, {600, 7}};
constexpr int32_t KINDS_PER_TIER = 7;
}  // namespace

void CGameEngine::MarkCell(int column, int row) {
    int32_t id = BlockIdAt(column, row);
    if (std::find(markedBlocks.begin(), markedBlocks.end(), id) == markedBlocks.end())
        markedBlocks.push_back(id);
}

bool CGameEngine::ScanMatches() {
    markedBlocks.clear();
    if (!HasTable()) return false;
    for (int x = 0; x < TABLE_COLUMNS; ++x) {
        for (int y = 0; y < TABLE_ROWS; ++y) {
            int8_t v = Cell(x, y);
            if (v == CELL_EMPTY) continue;
            // Each line is found from its lowest (or rightmost) cell; longer lines show up
            // as overlapping triples and go whole.
            if (y >= 2 && Cell(x, y - 1) == v && Cell(x, y - 2) == v) {
                MarkCell(x, y);
                MarkCell(x, y - 1);
                MarkCell(x, y - 2);
            }
            if (x >= 2 && Cell(x - 1, y) == v && Cell(x - 2, y) == v) {
                MarkCell(x, y);
                MarkCell(x - 1, y);
                MarkCell(x - 2, y);
            }
            if (x >= 2 && y >= 2 && Cell(x - 1, y - 1) == v && Cell(x - 2, y - 2) == v) {
                MarkCell(x, y);
                MarkCell(x - 1, y - 1);
                MarkCell(x - 2, y - 2);
            }
            if (x <= 4 && y >= 2 && Cell(x + 1, y - 1) == v && Cell(x + 2, y - 2) == v) {
                MarkCell(x, y);
                MarkCell(x + 1, y - 1);
                MarkCell(x + 2, y - 2);
            }
        }
    }
    bool found = !markedBlocks.empty();
    if (found) RemoveMarked();
    if (removedCount >= 3) ++comboLevel;
    int32_t points = removedCount * POINTS_PER_BLOCK * (comboLevel >= 2 ? COMBO_FACTOR : 1);
    score += points;
    credit += points;
    UpdateCounters();
    removedCount = 0;
    if (comboLevel >= 2 && comboLevel > announcedCombo) {
        Raise(GameEventType::COMBO, comboLevel);
        announcedCombo = comboLevel;
    }
    return found;
}

void CGameEngine::RemoveMarked() {
    for (int32_t id : markedBlocks) {
        const BlockRecord* record = FindBlock(ownTable, id);
        if (record && record->code > 6) {
            spellPile.push_back(record->code);
            Raise(GameEventType::SPELL_GAINED, record->code);
        }
        Raise(GameEventType::BLOCK_REMOVED, id, ownTable, RemoveReason::CLEARED);
        RemoveBlock(id, ownTable);
        ++removedCount;
    }
    RebuildTable(ownTable);
    GravityStep();
}

void CGameEngine::GravityStep() {
    if (!HasTable()) return;
    bool moved = false;
    for (int x = 0; x < TABLE_COLUMNS; ++x) {
        // Bottom up, rebuilding after each move: a whole stack drops one row per step.
        // Row 0 is never looked at, so a block there stays put.
        for (int y = TABLE_ROWS - 2; y >= 1; --y) {
            if (Cell(x, y) != CELL_EMPTY && Cell(x, y + 1) == CELL_EMPTY) {
                ShiftBlock(BlockIdAt(x, y), x, y + 1);
                moved = true;
            }
        }
    }
    // Not kept: a chain runs to its end even when the game stops.
    StartTimer(static_cast<uint32_t>(normalPeriod), TIMER_RESOLUTION, false, TimerKind::Gravity,
               moved ? 1 : 0);
}

void CGameEngine::ChooseSpellPiece() {
    const SpellTier* tier = nullptr;
    for (const SpellTier& t : SPELL_TIERS)
        if (credit >= t.cost) {
            tier = &t;
            break;
        }
    if (!tier) return;
    int32_t low = tier->firstKind;
    int32_t kind = random.RandRange(low, low + KINDS_PER_TIER);
    // Alone, a spell that harms its target could only be cast on ourselves.
    if (solo)
        while (FindSpell(kind) && FindSpell(kind)->offensive)
            kind = random.RandRange(low, low + KINDS_PER_TIER);
    credit -= tier->cost;
    UpdateCounters();
    int32_t position = random.RandRange(0, 3);
    int32_t codes[3];
    for (int i = 0; i < 3; ++i) codes[i] = i == position ? kind : random.RandRange(0, 7);
    QueuePiece(codes[0], codes[1], codes[2], false);
}
