// SPDX-License-Identifier: GPL-3.0-or-later
// The own game as one consistent picture, for players that are programs.
#include "CGameEngine.h"

void CGameEngine::ReadOwnView(OwnGameView& view) const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    view.playing = playing;
    view.table = ownTable;
    view.pieceActive = pieceActive;
    view.pieceColumn = pieceColumn;
    view.pieceRow = pieceRow;
    view.piece = pieceCodes;
    view.next = nextCodes;
    view.fallPeriod = fallPeriod;
    view.score = score;
    view.pile.assign(spellPile.begin(), spellPile.end());
    view.cells.fill(CELL_EMPTY);
    view.blockCount = 0;
    if (!HasTable()) return;
    view.blockCount = blockLists[ownTable].size();
    // As RebuildTable: later records win a shared cell; the code keeps the spell kind.
    for (const BlockRecord& record : blockLists[ownTable]) {
        if (record.column < 0 || record.column >= TABLE_COLUMNS || record.row < 0 ||
            record.row >= TABLE_ROWS)
            continue;
        view.cells[record.column * TABLE_ROWS + record.row] = record.code;
    }
}
