/*
 * Rebuilds the state of watched tables from the events told about them. Apply folds one event at a
 * time into the table it names, so the result depends on events arriving in order. NewRound drops
 * the blocks and the falling piece, while Forget drops everything, live included.
 */
#include "CWatchedTables.h"

#include "GameEvents.h"

void CWatchedTables::Apply(const TableEventMessage& m) {
    if (!ValidTable(m.table)) return;
    Table& t = tables[m.table];
    t.live = true;
    const int32_t* a = m.a;
    switch (m.kind) {
        // The reset wipes live as well, so it has to be set again.
        case TABLE_EVENT_CLEAR: t = Table{}, t.live = true; return;
        case TABLE_EVENT_COUNTERS: t.score = a[0], t.credit = a[1], t.creditColour = a[2]; return;
        default: break;
    }
    switch (static_cast<GameEventType>(m.kind)) {
        // Keyed by id: adding a known id overwrites its block instead of making a second one.
        case GameEventType::BLOCK_ADDED: t.blocks[a[4]] = {a[0], a[1], a[2]}; break;
        case GameEventType::BLOCK_REMOVED: t.blocks.erase(a[0]); break;
        case GameEventType::BLOCK_MOVED: {
            // Looked up with find because [] would create a blank block for an unknown id.
            auto it = t.blocks.find(a[0]);
            if (it != t.blocks.end()) it->second.column = a[1], it->second.row = a[2];
            break;
        }
        case GameEventType::BLOCK_RECOLOURED: {
            auto it = t.blocks.find(a[0]);
            if (it != t.blocks.end()) it->second.code = a[2];
            break;
        }
        case GameEventType::PIECE_CODES: t.pieceCodes = {a[0], a[1], a[2]}; break;
        case GameEventType::NEW_PIECE:
            t.pieceShown = true, t.pieceColumn = a[0], t.pieceRow = a[1];
            break;
        case GameEventType::PIECE_MOVED: t.pieceColumn = a[0], t.pieceRow = a[1]; break;
        // The event carries no row, so row 4 simply becomes 5; the next PIECE_MOVED or NEW_PIECE
        // sets the row outright.
        case GameEventType::PIECE_FELL: t.fallPeriod = a[0], ++t.pieceRow; break;
        case GameEventType::PIECE_LANDED: t.pieceShown = false; break;
        case GameEventType::NEXT_PIECE: t.nextCodes = {a[0], a[1], a[2]}, t.nextShown = true; break;
        case GameEventType::SPELL_GAINED:
            if (t.pile.size() < MAX_PILE) t.pile.push_back(a[0]);
            break;
        case GameEventType::SPELL_TOP:
            if (!t.pile.empty()) t.pile.pop_back();
            break;
        default: break;
    }
}

void CWatchedTables::NewRound() {
    for (Table& t : tables) {
        t.blocks.clear();
        t.pieceShown = false;
    }
}

void CWatchedTables::Forget(int table) {
    if (ValidTable(table)) tables[table] = Table{};
}
