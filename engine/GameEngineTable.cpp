// SPDX-License-Identifier: GPL-3.0-or-later
// Tables and blocks: the block lists, the cell arrays derived from them, and the start and
// stop of a game.
#include <algorithm>

#include "CGameEngine.h"
#include "GameEvents.h"

namespace {
// A cell off the table: never free, never equal to a colour.
constexpr int8_t OUTSIDE = -2;
// StartGame empties the pile and the queue at most this many entries at a time.
constexpr int MAX_START_REMOVALS = 585;
}  // namespace

// The answer is a plain colour or CELL_EMPTY, not the block's full code: RebuildTable reduces the
// code before storing it here. Without a table of our own every cell reads as OUTSIDE, so a test
// for CELL_EMPTY fails there.
int8_t CGameEngine::Cell(int column, int row) const {
    if (!HasTable() || column < 0 || column >= TABLE_COLUMNS || row < 0 || row >= TABLE_ROWS)
        return OUTSIDE;
    return board[CellIndex(column, row, ownTable)];
}

// An empty cell and one off the table both give -1. FindBlock turns down negative ids, so
// MoveBlock and RecolourBlock can take the result unchecked and then change nothing.
int32_t CGameEngine::BlockIdAt(int column, int row) const {
    if (!HasTable() || column < 0 || column >= TABLE_COLUMNS || row < 0 || row >= TABLE_ROWS)
        return -1;
    return blockIds[CellIndex(column, row, ownTable)];
}

// Neither a taken cell nor a repeated id is refused. The new record goes to the end of the list,
// so it wins its cell when the table is rebuilt.
void CGameEngine::AddBlock(int32_t column, int32_t row, int32_t code, int table, int32_t id) {
    if (table < 0 || table >= TABLE_COUNT) return;
    BlockRecord record;
    record.id = id;
    record.column = column;
    record.row = row;
    record.code = static_cast<int8_t>(code);
    blockLists[table].push_back(record);
    RebuildTable(table);
}

// Only the list changes here: board and blockIds still show the block until RebuildTable runs. An
// unknown id is ignored.
void CGameEngine::RemoveBlock(int32_t id, int table) {
    if (table < 0 || table >= TABLE_COUNT) return;
    auto& list = blockLists[table];
    auto it = std::find_if(list.begin(), list.end(),
                           [id](const BlockRecord& r) { return r.id == id; });
    if (it != list.end()) list.erase(it);
}

// The record keeps its place in the list, so a move does not alter which of two blocks in one cell
// wins. The caller rebuilds the table afterwards.
void CGameEngine::MoveBlock(int32_t id, int table, int32_t column, int32_t row) {
    if (BlockRecord* record = FindBlock(table, id)) {
        record->column = column;
        record->row = row;
    }
}

void CGameEngine::RecolourBlock(int32_t id, int table, int32_t code) {
    if (BlockRecord* record = FindBlock(table, id)) record->code = static_cast<int8_t>(code);
}

// The pointer leads into the vector itself, so adding or erasing a block may leave it dangling:
// use it at once and don't store it.
BlockRecord* CGameEngine::FindBlock(int table, int32_t id) {
    if (table < 0 || table >= TABLE_COUNT || id < 0) return nullptr;
    for (BlockRecord& record : blockLists[table])
        if (record.id == id) return &record;
    return nullptr;
}

void CGameEngine::RebuildTable(int table) {
    if (table < 0 || table >= TABLE_COUNT) return;
    for (int column = 0; column < TABLE_COLUMNS; ++column)
        for (int row = 0; row < TABLE_ROWS; ++row) {
            board[CellIndex(column, row, table)] = CELL_EMPTY;
            blockIds[CellIndex(column, row, table)] = -1;
        }
    // Later records win a shared cell (possible after a row pushed into a full column).
    for (const BlockRecord& record : blockLists[table]) {
        // Such a record stays in the list and can still be found by its id, but it has no cell.
        if (record.column < 0 || record.column >= TABLE_COLUMNS || record.row < 0 ||
            record.row >= TABLE_ROWS)
            continue;
        int index = CellIndex(record.column, record.row, table);
        // With a code of COLOUR_COUNT + 2 the cell holds colour 2, while the record keeps the
        // whole code.
        board[index] = static_cast<int8_t>(record.code % COLOUR_COUNT);
        blockIds[index] = record.id;
    }
}

void CGameEngine::PlaceBlock(int32_t column, int32_t row, int32_t code) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (!HasTable()) return;
    // The event and the record must carry the same id, as later moves and removals name the block
    // by it; the counter goes up only after both.
    Raise(GameEventType::BLOCK_ADDED, column, row, code, ownTable, nextBlockId);
    AddBlock(column, row, code, ownTable, nextBlockId);
    ++nextBlockId;
    RebuildTable(ownTable);
}

void CGameEngine::ShiftBlock(int32_t id, int32_t column, int32_t row) {
    MoveBlock(id, ownTable, column, row);
    Raise(GameEventType::BLOCK_MOVED, id, column, row, ownTable, normalPeriod);
    // AddRow reads blockIds again for the next row down straight after each shift, so the arrays
    // must be current every time.
    RebuildTable(ownTable);
}

void CGameEngine::StartGame() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    // A client that got no table sits the round out: every table operation needs one.
    if (!HasTable()) return;
    randomStart = false;
    // One event goes out for each spell dropped: a pile of two raises the kind left underneath,
    // then -1.
    for (int i = 0; i < MAX_START_REMOVALS && !spellPile.empty(); ++i) {
        spellPile.pop_back();
        Raise(GameEventType::SPELL_TOP, TopSpell());
    }
    for (int i = 0; i < MAX_START_REMOVALS && !pieceQueue.empty(); ++i) pieceQueue.pop_front();
    xtasyTicks = 0;
    paused = false;
    linkPaused = false;
    // Gravity and rain spells overwrite these periods, so they are reset before fallPeriod is
    // taken from normalPeriod and the fall timer starts.
    baseNormalPeriod = normalPeriod = NORMAL_PERIOD;
    baseFastPeriod = fastPeriod = FAST_PERIOD;
    KillGameTimers();
    playing = true;
    inRound = true;
    outOfRound = false;
    removedCount = comboLevel = announcedCombo = score = credit = 0;
    UpdateCounters();
    rainMode = false;
    RefillPreview();
    // Solo: the in-process server's GM_FIRST_PIECE is handled before this returns.
    SendGameMessage(GameMessageKind::REQUEST_PIECE, ownTable);
    fallPeriod = normalPeriod;
    Raise(GameEventType::GAME_START);
    StartFallTimer();
    snapshotTimer = StartTimer(SNAPSHOT_PERIOD, SLOW_TIMER_RESOLUTION, true, TimerKind::Snapshot);
    speedUpTimer = StartTimer(solo ? SOLO_SPEED_UP : NETWORK_SPEED_UP, SLOW_TIMER_RESOLUTION, true,
                              TimerKind::SpeedUp);
    // This comes last, so a block placed earlier in this call would be wiped too.
    ClearTables();
}

// The blocks, pile and score stay as they were; StartGame is what resets them.
void CGameEngine::StopGame() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    pieceActive = false;
    playing = false;
    KillGameTimers();
    blocked = true;
}

void CGameEngine::ClearTables() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    board.fill(CELL_EMPTY);
    blockIds.fill(-1);
    // Ids can start from 0 again only because the lists of all tables are emptied in the same
    // step. No BLOCK_REMOVED is raised for the blocks dropped.
    nextBlockId = 0;
    for (auto& list : blockLists) list.clear();
    players.fill(0);
    markedBlocks.clear();
}
