// SPDX-License-Identifier: GPL-3.0-or-later
// The block lists and the cells derived from them.
#include "EngineFixture.h"

namespace {

TEST_F(EngineTest, PlacedBlocksShowInTheirCellAndTheLaterOfTwoRecordsWins) {
    StartSolo();
    sink.Clear();
    engine.PlaceBlock(2, 14, 3);
    engine.PlaceBlock(2, 14, 12);  // a spell block: shown as colour 12 % 7
    auto added = sink.OfType(GameEventType::BLOCK_ADDED);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].BlockCode(), 12);
    EXPECT_EQ(added[1].Table(), 0);
    EXPECT_EQ(added[1].BlockId(), 1);  // ids count from 0 after the start
    EXPECT_EQ(engine.CellColour(0, 2, 14), 5);
    EXPECT_EQ(engine.Blocks(0).size(), 2u);
    // Only the own table is ever filled; out-of-range reads are empty, not a crash.
    EXPECT_EQ(engine.CellColour(1, 2, 14), -1);
    EXPECT_EQ(engine.CellColour(16, 0, 0), -1);
    EXPECT_EQ(engine.CellColour(0, 7, 0), -1);

    engine.ClearTables();
    EXPECT_TRUE(engine.Blocks(0).empty());
    EXPECT_EQ(engine.CellColour(0, 2, 14), -1);
    EXPECT_EQ(engine.SeatAt(0), 0);
}

TEST_F(EngineTest, PackedRowsFollowTheWireLayout) {
    int8_t mixed[7] = {1, 2, 3, 4, 5, 6, CGameEngine::CELL_EMPTY};
    uint32_t word = 0;
    uint8_t low = 0;
    CGameEngine::PackRow(mixed, word, low);
    EXPECT_EQ(word, 0x0886429Bu);
    EXPECT_EQ(low, 7);
    uint8_t back[7];
    CGameEngine::UnpackRow(word, low, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 7), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xFF}));

    int8_t empty[7] = {-1, -1, -1, -1, -1, -1, -1};
    CGameEngine::PackRow(empty, word, low);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(low, 7);
}

}  // namespace
