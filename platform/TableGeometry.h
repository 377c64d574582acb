#pragma once
#include <cstdint>

// The shape of the game: 16 tables (index 0..15; a table number, index + 1, is only a cast
// target), each 7 columns (0 left) by 15 rows (0 top, 14 on the floor).
constexpr int TABLE_COUNT = 16;
constexpr int TABLE_COLUMNS = 7;
constexpr int TABLE_ROWS = 15;
constexpr int TABLE_CELLS = TABLE_COLUMNS * TABLE_ROWS;

// Block codes: a plain block is one of 7 colours (codes 0..6), a spell block carries its
// spell's kind (7..27, SpellCatalogue.h). Either shows and matches as code % COLOUR_COUNT.
constexpr int COLOUR_COUNT = 7;

// The top code of a special piece (bottom code CGameEngine::PIECE_SPECIAL, or PIECE_RAIN
// for a rain drop): what its landing does.
namespace SpecialTop {
constexpr int32_t SMALL_BOMB = 0;
constexpr int32_t COLOUR_REMOVER = 1;
constexpr int32_t MAXI_BOMB = 2;
constexpr int32_t RAIN_DROP = 3;
constexpr int32_t LAST_RAIN_DROP = 4;  // the drop that ends the rain
constexpr int32_t ACID_RAIN = 5;       // passes through blocks and destroys them
}  // namespace SpecialTop
