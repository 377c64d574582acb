#pragma once

// The shape of the game: 16 tables (index 0..15; a table number, index + 1, is only a cast
// target), each 7 columns (0 left) by 15 rows (0 top, 14 on the floor).
constexpr int TABLE_COUNT = 16;
constexpr int TABLE_COLUMNS = 7;
constexpr int TABLE_ROWS = 15;
constexpr int TABLE_CELLS = TABLE_COLUMNS * TABLE_ROWS;
