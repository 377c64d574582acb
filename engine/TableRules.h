// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of one table as pure functions over a view of its cells: lines of three, the
// falling of loose blocks and what a clear is worth. The engine plays its own table with
// them, and a computer player looks ahead with the very same rules on a copy.
#include <cstdint>

#include "TableGeometry.h"

namespace TableRules {

constexpr int COLUMNS = TABLE_COLUMNS;
constexpr int ROWS = TABLE_ROWS;
constexpr int8_t EMPTY = -1;  // a free cell, as `board` holds it

constexpr int32_t POINTS_PER_BLOCK = 100;
constexpr int32_t COMBO_FACTOR = 4;     // a clear that follows a clear without a landing
constexpr int32_t COMBO_MIN_REMOVED = 3;  // a scan removing this many counts as a clear

// Calls mark(x, y) for the three cells of every line of one colour, in the order the game
// removes them: columns left to right, rows top to bottom, and at each cell the vertical,
// horizontal, falling and rising line that ends there (the cell itself first). A cell can
// be named more than once; longer lines show up as overlapping triples and go whole.
// colour(x, y) is the board value of a cell on the table (EMPTY when free).
template <class Colour, class Mark>
void FindLines(const Colour& colour, Mark&& mark) {
    for (int x = 0; x < COLUMNS; ++x) {
        for (int y = 0; y < ROWS; ++y) {
            int8_t v = colour(x, y);
            if (v == EMPTY) continue;
            if (y >= 2 && colour(x, y - 1) == v && colour(x, y - 2) == v) {
                mark(x, y);
                mark(x, y - 1);
                mark(x, y - 2);
            }
            if (x >= 2 && colour(x - 1, y) == v && colour(x - 2, y) == v) {
                mark(x, y);
                mark(x - 1, y);
                mark(x - 2, y);
            }
            if (x >= 2 && y >= 2 && colour(x - 1, y - 1) == v && colour(x - 2, y - 2) == v) {
                mark(x, y);
                mark(x - 1, y - 1);
                mark(x - 2, y - 2);
            }
            if (x <= 4 && y >= 2 && colour(x + 1, y - 1) == v && colour(x + 2, y - 2) == v) {
                mark(x, y);
                mark(x + 1, y - 1);
                mark(x + 2, y - 2);
            }
        }
    }
}

// One step of falling: each block with a free cell below drops one row. Bottom up, and
// drop(x, y) moves the block at (x, y) to (x, y + 1) at once, so a whole stack above a gap
// falls one row per step. Row 0 is never looked at: a block there stays put even when the
// cell below it empties. Returns whether anything moved.
template <class Colour, class Drop>
bool GravityStep(const Colour& colour, Drop&& drop) {
    bool moved = false;
    for (int x = 0; x < COLUMNS; ++x)
        for (int y = ROWS - 2; y >= 1; --y)
            if (colour(x, y) != EMPTY && colour(x, y + 1) == EMPTY) {
                drop(x, y);
                moved = true;
            }
    return moved;
}

// The points of one scan that removed `removed` blocks; a clear raises the combo level,
// and from level 2 on (a clear after a clear) each block is worth four times as much.
inline int32_t ScorePoints(int32_t removed, int32_t& comboLevel) {
    if (removed >= COMBO_MIN_REMOVED) ++comboLevel;
    return removed * POINTS_PER_BLOCK * (comboLevel >= 2 ? COMBO_FACTOR : 1);
}

}  // namespace TableRules
