#pragma once
#include <array>
#include <cstdint>

#include "CGameEngine.h"
#include "TableRules.h"

// What a landing did, by the game's own rules.
struct LandingOutcome {
    bool lost = false;       // the table overflowed: the game would be over
    int32_t points = 0;      // score and credit gained
    int32_t removed = 0;     // blocks cleared over the whole chain
    int32_t comboLevel = 0;  // clears in the chain (2 and up is a combo)
    int32_t spells = 0;      // spell blocks cleared (spells gained)
};

// A copy of one table that a computer player can try moves on: block codes (0..27, -1
// free), column by column. Landings follow the engine's rules (TableRules); the timing of
// the gravity chain is left out, its end result is what counts.
class CBotBoard {
public:
    static constexpr int COLUMNS = TableRules::COLUMNS;
    static constexpr int ROWS = TableRules::ROWS;
    static constexpr int8_t EMPTY = TableRules::EMPTY;

    CBotBoard() { codes.fill(EMPTY); }
    // From a view's cells or a snapshot: index column * 15 + row; 0xFF / -1 free.
    static CBotBoard FromCells(const int8_t* cells);
    static CBotBoard FromSnapshot(const uint8_t* cells);

    int8_t Code(int x, int y) const { return codes[x * ROWS + y]; }
    int8_t Colour(int x, int y) const {
        int8_t c = codes[x * ROWS + y];
        return c == EMPTY ? EMPTY : static_cast<int8_t>(c % COLOUR_COUNT);
    }
    void Set(int x, int y, int8_t code) { codes[x * ROWS + y] = code; }
    // The row of the column's highest block; ROWS when the column is empty.
    int Top(int x) const;
    int Height(int x) const { return ROWS - Top(x); }
    int BlockCount() const;

    // Drops a piece into `column` from the top and plays out the landing and the chain
    // that follows. Special pieces (bombs, colour remover, acid rain) and rain drops do
    // what their landing does, without its delays.
    LandingOutcome Land(int column, const PieceCodes& piece);
    // Puts a plain piece on top of `column` and no more: what a player who cannot tell the
    // colours apart expects of it (a landing in the top rows counts as lost).
    LandingOutcome Stack(int column, const PieceCodes& piece);
    // Lets the blocks still falling come to rest and clears what they line up (a chain the
    // engine is still playing out).
    LandingOutcome Settle();

private:
    // Scans, removes and lets fall until nothing more happens. `highLanding`: the
    // landing was in the top rows, where the engine scans again right after one step.
    void PlayChain(LandingOutcome& outcome, bool highLanding);
    int Scan(LandingOutcome& outcome);  // removes the lines found; the count removed
    bool Fall();                        // one gravity step
    void FallFully();
    void Clear(int x, int y);

    std::array<int8_t, COLUMNS * ROWS> codes{};
};
