#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "TableGeometry.h"
#include "WireMessages.h"

// What a watcher knows of each table whose player tells it live (MessageType::TABLE_EVENT): its
// blocks by id, the falling piece, the preview, the pile and the counters, kept from the
// events as they come, so that the screen can be given any table's state again when the
// watcher looks at another one. The engine's lock guards it.
class CWatchedTables {
public:
    static constexpr size_t MAX_PILE = 256;  // far more than a round can gain
    struct Block {
        int32_t column, row, code;
    };
    struct Table {
        bool live = false;  // its player tells it: its snapshots are not needed
        std::map<int32_t, Block> blocks;  // by id
        std::vector<int32_t> pile;         // bottom first, top last
        std::array<int32_t, 3> pieceCodes{}, nextCodes{};
        bool nextShown = false;
        bool pieceShown = false;
        int32_t pieceColumn = 0, pieceRow = 0, fallPeriod = 0;
        int32_t score = 0, credit = 0, creditColour = 1;
        std::vector<std::array<int32_t, 2>> spellsOn;  // kind, ms, as told (not timed here)
    };

    // Keeps what the event says of table `m.table` (< TABLE_COUNT, checked by the caller).
    void Apply(const TableEventMessage& m);
    // A new round: the tables are empty again; piles and counters are their players' still.
    void NewRound();
    // The table's player left: nothing of it is shown any more.
    void Forget(int table);

    bool Live(int table) const { return ValidTable(table) && tables[table].live; }
    const Table& At(int table) const { return tables[table]; }

    static bool ValidTable(int table) { return table >= 0 && table < TABLE_COUNT; }

private:
    std::array<Table, TABLE_COUNT> tables;
};
