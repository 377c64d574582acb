// SPDX-License-Identifier: GPL-3.0-or-later
// Watchers see every table live: a watched player tells them what its own screen is shown of
// its table (MessageType::TABLE_EVENT, through the server to the watchers alone), and a watcher's
// engine gives its screen those tables' blocks, and the piece, preview, pile and counters of
// the table it looks at, which takes the big slot as a player's own table does.
#include "CGameEngine.h"

#include <algorithm>

#include "SpellCatalogue.h"

namespace {

// What a watcher's screen needs of a player's own screen events.
bool TellsWatchers(GameEventType type) {
    switch (type) {
        case GameEventType::NEW_PIECE:
        case GameEventType::PIECE_CODES:
        case GameEventType::PIECE_FELL:
        case GameEventType::PIECE_MOVED:
        case GameEventType::PIECE_LANDED:
        case GameEventType::NEXT_PIECE:
        case GameEventType::BLOCK_ADDED:
        case GameEventType::BLOCK_REMOVED:
        case GameEventType::BLOCK_MOVED:
        case GameEventType::BLOCK_RECOLOURED:
        case GameEventType::SPELL_GAINED:
        case GameEventType::SPELL_TOP:
        case GameEventType::SPELL_ON_US:
            return true;
        default:
            return false;
    }
}

// The events about blocks, with the table they are on.
int32_t BlockEventTable(const GameEventRecord& e) {
    switch (static_cast<GameEventType>(e.type)) {
        case GameEventType::BLOCK_ADDED:
        case GameEventType::BLOCK_MOVED:
        case GameEventType::BLOCK_REMOVED:
        case GameEventType::BLOCK_RECOLOURED:
            return e.Table();
        default: return -1;
    }
}

}  // namespace

// ---- the watched player's side --------------------------------------------------------------

bool CGameEngine::Watched() const {
    return !solo && link && HasTable() && !watchersSeen.empty();
}

void CGameEngine::TellWatchers(uint8_t kind, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    TableEventMessage m;
    m.table = static_cast<uint8_t>(ownTable);
    m.kind = kind;
    m.a[0] = a1, m.a[1] = a2, m.a[2] = a3, m.a[3] = a4, m.a[4] = a5;
    const TableEventBytes bytes = BuildTableEvent(m);
    link->SendToServer(bytes.data(), bytes.size(), SendPriority::Normal);
}

void CGameEngine::TellWatchersEvent(const GameEventRecord& e) {
    if (!Watched() || !TellsWatchers(static_cast<GameEventType>(e.type))) return;
    const int32_t table = BlockEventTable(e);
    if (table >= 0 && table != ownTable) return;
    if (e.type == Code(GameEventType::PIECE_CODES))
        shownPiece = {e.Bottom(), e.Middle(), e.Top()};
    if (e.type == Code(GameEventType::NEXT_PIECE))
        shownNext = {e.Bottom(), e.Middle(), e.Top()};
    TellWatchers(static_cast<uint8_t>(e.type), e.a1, e.a2, e.a3, e.a4, e.a5);
}

void CGameEngine::TellWatchersCounters(int32_t colour) {
    if (Watched()) TellWatchers(TABLE_EVENT_COUNTERS, score, credit, colour);
}

// The whole table once more, for a watcher who just came.
void CGameEngine::TellWatchersTable() {
    if (!Watched()) return;
    TellWatchers(TABLE_EVENT_CLEAR);
    for (const BlockRecord& b : blockLists[ownTable])
        TellWatchers(Code(GameEventType::BLOCK_ADDED), b.column, b.row, b.code, ownTable, b.id);
    for (int32_t kind : spellPile) TellWatchers(Code(GameEventType::SPELL_GAINED), kind);
    TellWatchers(Code(GameEventType::NEXT_PIECE), shownNext[0], shownNext[1], shownNext[2]);
    if (pieceActive) {
        TellWatchers(Code(GameEventType::PIECE_CODES), shownPiece[0], shownPiece[1], shownPiece[2]);
        TellWatchers(Code(GameEventType::NEW_PIECE), pieceColumn, pieceRow, ownTable);
    }
    TellWatchersCounters(1 + CreditTier(credit));
}

void CGameEngine::WatcherSeen(int32_t playerId, bool watching) {
    if (playerId == ownPlayerId) return;
    auto at = std::find(watchersSeen.begin(), watchersSeen.end(), playerId);
    if (!watching) {
        if (at != watchersSeen.end()) watchersSeen.erase(at);
        return;
    }
    if (at != watchersSeen.end() || watchersSeen.size() >= MAX_WATCHERS_SEEN) return;
    watchersSeen.push_back(playerId);
    TellWatchersTable();
}

// ---- the watcher's side -------------------------------------------------------------------

void CGameEngine::HandleTableEvent(const TableEventMessage& m) {
    if (!watching || HasTable() || !InLayout(m.table)) return;
    const int t = m.table;
    const bool shown = t == watchedTable;
    // A pile never holds more than a round can gain: a hostile player's stops growing.
    if (m.kind == Code(GameEventType::SPELL_GAINED) && watched.At(t).pile.size() >= CWatchedTables::MAX_PILE) return;
    if (m.kind == TABLE_EVENT_CLEAR) {
        // The whole table follows: what the screen shows of it goes first.
        ShowEmptyTable(t);
        if (shown)
            for (size_t i = 0; i < watched.At(t).pile.size(); ++i) Raise(GameEventType::SPELL_TOP, -1);
    }
    watched.Apply(m);
    if (watchedTable < 0) {
        WatchTable(t);  // the first table heard of takes the big slot
        return;
    }
    if (m.kind == TABLE_EVENT_COUNTERS) {
        if (shown) events.SetCounters(m.a[0], m.a[1], m.a[2]);
        return;
    }
    if (m.kind == TABLE_EVENT_CLEAR) return;
    GameEventRecord e = MakeGameEvent(m.kind, m.a[0], m.a[1], m.a[2], m.a[3], m.a[4]);
    if (!TellsWatchers(static_cast<GameEventType>(e.type))) return;
    const int32_t blockTable = BlockEventTable(e);
    if (blockTable >= 0) {
        // A block event names its table itself: only the sender's own.
        if (blockTable == t) events.RaiseEvent(e);
        return;
    }
    if (!shown) return;
    if (e.type == Code(GameEventType::NEW_PIECE))
        e.Table() = t;
    events.RaiseEvent(e);
}

void CGameEngine::ShowEmptyTable(int table) {
    uint8_t cells[SNAPSHOT_CELLS];
    std::fill(cells, cells + SNAPSHOT_CELLS, 0xFF);
    events.ShowTableSnapshot(cells, table);
}

void CGameEngine::WatchTable(int table) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (!watching || HasTable() || !InLayout(table)) return;
    const size_t shownPile = watchedTable >= 0 ? watched.At(watchedTable).pile.size() : 0;
    watchedTable = table;
    // The screen shows it where a player's own table is: in the big slot, the others around.
    Raise(GameEventType::VIEW_TABLE, table);
    Raise(GameEventType::TABLE_COUNT, layoutTables);
    for (int t = 0; t < layoutTables; ++t) {
        if (!watched.Live(t)) continue;
        ShowEmptyTable(t);
        for (const auto& [id, b] : watched.At(t).blocks)
            Raise(GameEventType::BLOCK_ADDED, b.column, b.row, b.code, t, id);
    }
    const CWatchedTables::Table& w = watched.At(table);
    for (size_t i = 0; i < shownPile; ++i) Raise(GameEventType::SPELL_TOP, -1);
    for (int32_t kind : w.pile) Raise(GameEventType::SPELL_GAINED, kind);
    if (w.nextShown) Raise(GameEventType::NEXT_PIECE, w.nextCodes[0], w.nextCodes[1], w.nextCodes[2]);
    if (w.pieceShown) {
        Raise(GameEventType::PIECE_CODES, w.pieceCodes[0], w.pieceCodes[1], w.pieceCodes[2]);
        Raise(GameEventType::NEW_PIECE, w.pieceColumn, w.pieceRow, table);
    }
    events.SetCounters(w.score, w.credit, w.creditColour);
}

int CGameEngine::WatchedTable() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return watchedTable;
}
