// Lines of three, their removal, loose blocks falling, combos, score and credit, and the
// pieces that credit buys.
#include <algorithm>

#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"
#include "TableRules.h"

namespace {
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
    TableRules::FindLines([this](int x, int y) { return Cell(x, y); },
                          [this](int x, int y) { MarkCell(x, y); });
    bool found = !markedBlocks.empty();
    if (found) RemoveMarked();
    int32_t points = TableRules::ScorePoints(removedCount, comboLevel);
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
    bool moved =
        TableRules::GravityStep([this](int x, int y) { return Cell(x, y); },
                                [this](int x, int y) { ShiftBlock(BlockIdAt(x, y), x, y + 1); });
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
    if (!tier)
        return;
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
