// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of three, their removal, loose blocks falling, combos, score and credit, and the
// pieces that credit buys.
#include <algorithm>

#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"
#include "TableRules.h"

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
        Raise(GameEventType::BLOCK_REMOVED, id, ownTable, Code(RemoveReason::CLEARED));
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
    // The highest tier the credit reaches is bought, and its price spent.
    const int32_t tier = CreditTier(credit);
    if (tier == 0)
        return;
    // A server that deals the spell pieces draws this one: it then knows which spell we
    // can cast (SPELL_PIECE queues it as it comes).
    if (serverDeals) {
        credit -= TIER_CREDIT[tier];
        UpdateCounters();
        SendGameMessage(GameMessageKind::REQUEST_SPELL_PIECE, tier);
        return;
    }
    int32_t low = FirstKindOfTier(tier);
    int32_t kind = random.RandRange(low, low + KINDS_PER_TIER);
    // Alone, a spell that harms its target could only be cast on ourselves.
    if (solo)
        while (FindSpell(kind) && FindSpell(kind)->offensive)
            kind = random.RandRange(low, low + KINDS_PER_TIER);
    credit -= TIER_CREDIT[tier];
    UpdateCounters();
    int32_t position = random.RandRange(0, 3);
    int32_t codes[3];
    for (int i = 0; i < 3; ++i) codes[i] = i == position ? kind : random.RandRange(0, COLOUR_COUNT);
    QueuePiece(codes[0], codes[1], codes[2], false);
}
