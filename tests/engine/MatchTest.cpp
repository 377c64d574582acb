// SPDX-License-Identifier: GPL-3.0-or-later
// Lines, gravity, combos, score and credit, and the spell pieces credit buys.
#include <algorithm>
#include <ostream>
#include <set>

#include "EngineFixture.h"
#include "SpellCatalogue.h"

namespace {

struct Placed {
    int column, row;
    int32_t code;
};

struct LineCase {
    const char* name;
    std::vector<Placed> blocks;
    std::set<std::pair<int, int>> cleared;  // cells that must empty
    int32_t points;
};
// The case as the test output names it.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineTest : public EngineTest, public ::testing::WithParamInterface<LineCase> {};

// Blocks placed in the air stay there until a gravity step runs, and the landing scan comes
// before that: a piece landing in column 6 makes the scan find exactly these lines.
TEST_P(LineTest, LandingScanRemovesEveryLineWhole) {
    const LineCase& c = GetParam();
    StartSolo();
    for (const Placed& p : c.blocks) engine.PlaceBlock(p.column, p.row, p.code);
    DropAt(6, 4, 5, 6);
    EXPECT_EQ(engine.Score(), c.points);
    // Block ids follow the order of placement from 0 on.
    std::set<int32_t> expected, removed;
    for (size_t i = 0; i < c.blocks.size(); ++i)
        if (c.cleared.count({c.blocks[i].column, c.blocks[i].row})) expected.insert(int32_t(i));
    for (const auto& e : sink.OfType(GameEventType::BLOCK_REMOVED)) removed.insert(e.BlockId());
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(sink.OfType(GameEventType::BLOCK_REMOVED).size(), c.cleared.size());
    EXPECT_TRUE(sink.OfType(GameEventType::COMBO).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        LineCase{"Vertical", {{0, 14, 2}, {0, 13, 2}, {0, 12, 2}}, {{0, 14}, {0, 13}, {0, 12}}, 300},
        LineCase{"Horizontal", {{0, 14, 2}, {1, 14, 2}, {2, 14, 2}}, {{0, 14}, {1, 14}, {2, 14}}, 300},
        LineCase{"FallingDiagonal",
                 {{0, 5, 2}, {1, 6, 2}, {2, 7, 2}, {1, 5, 3}},
                 {{0, 5}, {1, 6}, {2, 7}},
                 300},
        LineCase{"RisingDiagonal", {{2, 9, 2}, {1, 10, 2}, {0, 11, 2}}, {{2, 9}, {1, 10}, {0, 11}}, 300},
        LineCase{"Four", {{0, 14, 1}, {1, 14, 1}, {2, 14, 1}, {3, 14, 1}},
                 {{0, 14}, {1, 14}, {2, 14}, {3, 14}}, 400},
        LineCase{"Five", {{0, 14, 1}, {1, 14, 1}, {2, 14, 1}, {3, 14, 1}, {4, 14, 1}},
                 {{0, 14}, {1, 14}, {2, 14}, {3, 14}, {4, 14}}, 500},
        // Spell blocks count as their kind % 7: 7, 14 and 21 are colour 0.
        LineCase{"SpellBlocksAsColours", {{0, 14, 14}, {1, 14, 0}, {2, 14, 21}, {3, 14, 7}},
                 {{0, 14}, {1, 14}, {2, 14}, {3, 14}}, 400},
        LineCase{"Broken", {{0, 14, 2}, {1, 14, 3}, {2, 14, 2}, {3, 13, 2}}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Column 3 full from `top` down; floating blocks of colour 2 beside the landing cell, and
// blocks of colour 4 beside the cell the piece's middle block drops into after the clear.
void BuildChainTable(CGameEngine& engine, int top) {
    for (int row = top; row < TABLE_ROWS; ++row) {
        engine.PlaceBlock(3, row, (row - top) % 2);
        engine.PlaceBlock(4, row, (row - top) % 2 == 0 ? 3 : 6);
        engine.PlaceBlock(5, row, (row - top) % 2);
    }
    int landing = top - 1;
    engine.PlaceBlock(1, landing, 2);
    engine.PlaceBlock(2, landing, 2);
    engine.PlaceBlock(4, landing, 4);
    engine.PlaceBlock(5, landing, 4);
}

TEST_F(EngineTest, LandingInTheTopRowsIsScannedTwiceAndTheChainIsAComboAtOnce) {
    StartSolo();
    BuildChainTable(engine, 3);
    DropAt(3, 2, 4, 5);  // bottom lands in row 2 and completes the row of 2s
    EXPECT_TRUE(engine.Playing());
    EXPECT_TRUE(link.OfKind(GameMessageKind::OUT).empty());
    // First scan 3 blocks at level 1, the second (after one gravity step) 3 at level 2.
    EXPECT_EQ(engine.Score(), 300 + 1200);
    int combo = sink.IndexOf(GameEventType::COMBO);
    ASSERT_GE(combo, 0);
    EXPECT_EQ(sink.events[combo].Value(), 2);
    int landed = sink.IndexOf(GameEventType::PIECE_LANDED);
    EXPECT_LT(combo, sink.IndexOf(GameEventType::NEW_PIECE, landed)) << "both scans before the next piece";
    // The top block stays floating in row 0: gravity never moves row 0.
    EXPECT_EQ(engine.CellColour(0, 3, 0), 5);
    EXPECT_EQ(engine.CellColour(0, 3, 1), -1);
}

TEST_F(EngineTest, LowerLandingIsScannedOnceAndTheChainFollowsOnTheGravityTimer) {
    StartSolo();
    BuildChainTable(engine, 4);
    DropAt(3, 2, 4, 5);  // bottom in row 3
    EXPECT_EQ(engine.Score(), 300);
    int landed = sink.IndexOf(GameEventType::PIECE_LANDED);
    int next = sink.IndexOf(GameEventType::NEW_PIECE, landed);
    EXPECT_EQ(sink.IndexOf(GameEventType::COMBO), -1);
    Advance(350);  // the gravity step moved a block: the next step looks again
    Advance(350);  // nothing moved now: the scan finds the row of 4s
    EXPECT_EQ(engine.Score(), 300 + 1200);
    EXPECT_GT(sink.IndexOf(GameEventType::COMBO), next);
}

TEST_F(EngineTest, LandingInTheTopRowsWithoutALineEndsTheGame) {
    StartSolo();
    FillColumn(3, 3, 0, 1);
    DropAt(3, 2, 4, 5);
    EXPECT_FALSE(engine.Playing());
    ASSERT_EQ(link.OfKind(GameMessageKind::OUT).size(), 1u);
    auto overs = sink.OfType(GameEventType::GAME_OVER);
    ASSERT_EQ(overs.size(), 3u);
    EXPECT_EQ(overs[0].OverCase(), GameOverCase::PLAYER_LOST);
    EXPECT_EQ(overs[1].OverCase(), GameOverCase::WE_LOST);
    EXPECT_EQ(overs[2].OverCase(), GameOverCase::ALL_OVER);
    // A stopped game takes no moves and no ticks.
    int32_t column = engine.PieceColumn();
    engine.KeyAction(PlayerAction::LEFT);
    EXPECT_EQ(engine.PieceColumn(), column);
    size_t before = sink.events.size();
    Advance(10000);
    for (size_t i = before; i < sink.events.size(); ++i)
        EXPECT_NE(sink.events[i].type, GameEventType::PIECE_FELL);
}

TEST_F(EngineTest, SpellsGoOnThePileInMarkingOrderAndStartGameEmptiesIt) {
    StartSolo();
    // 9, 16 and 23 are all colour 2. The line is found from (2, 14): 23, then 16, then 9.
    engine.PlaceBlock(0, 14, 9);
    engine.PlaceBlock(1, 14, 16);
    DropAt(2, 23, 4, 5);
    EXPECT_EQ(engine.SpellPile(), (std::vector<int32_t>{23, 16, 9}));
    auto gains = sink.OfType(GameEventType::SPELL_GAINED);
    ASSERT_EQ(gains.size(), 3u);
    EXPECT_EQ(gains[2].Spell(), 9);
    // A spell's gain comes before the removal of its block.
    int gain9 = -1, remove9 = -1;
    for (size_t i = 0; i < sink.events.size(); ++i) {
        if (sink.events[i].type == GameEventType::SPELL_GAINED && sink.events[i].Spell() == 9)
            gain9 = int(i);
        if (sink.events[i].type == GameEventType::BLOCK_REMOVED && sink.events[i].BlockId() == 0)
            remove9 = int(i);
    }
    EXPECT_LT(gain9, remove9);

    sink.Clear();
    engine.StartGame();
    auto tops = sink.OfType(GameEventType::SPELL_TOP);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0].Spell(), 16);
    EXPECT_EQ(tops[1].Spell(), 23);
    EXPECT_EQ(tops[2].Spell(), -1);
    EXPECT_TRUE(engine.SpellPile().empty());
}

// Full rows of one colour each (three colours in turn, so nothing else lines up): 700 points
// of credit a row, all in one landing.
void FillRows(CGameEngine& engine, int rows) {
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < TABLE_COLUMNS; ++x) engine.PlaceBlock(x, 14 - r, r % 3);
}

struct TierCase {
    int rows;
    int32_t firstKind;
    int32_t creditAfter;
    bool soloGame;
};
// The case as the test output names it.
void PrintTo(const TierCase& c, std::ostream* os) {
    *os << c.rows << " rows" << (c.soloGame ? ", solo" : ", network");
}

class CreditTierTest : public EngineTest, public ::testing::WithParamInterface<TierCase> {};

TEST_P(CreditTierTest, NextLandingBuysOneSpellPieceOfTheTier) {
    const TierCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        random.Seed(seed);
        if (c.soloGame) {
            StartSolo();
        } else {
            engine.SetSessionLink(&link);
            Deliver(GameMessageKind::TABLE_TAKEN, 0, 0, 2);
            engine.StartGame();
        }
        FillRows(engine, c.rows);
        DropAt(6, 3, 4, 5);  // lands on the floor of column 6 and clears the rows
        ASSERT_EQ(engine.Credit(), c.rows * 700);
        sink.Clear();
        DropAt(2, 3, 5, 6);
        EXPECT_EQ(engine.Credit(), c.creditAfter);
        ASSERT_FALSE(sink.counters.empty());
        EXPECT_EQ(sink.counters.back().colour, 1);
        // One spell piece, shown at once as the preview.
        PieceCodes next = engine.NextPiece();
        int32_t codes[3] = {next.bottom, next.middle, next.top};
        int spells = 0;
        for (int32_t code : codes) {
            if (code > 6) {
                ++spells;
                EXPECT_GE(code, c.firstKind);
                EXPECT_LT(code, c.firstKind + 7);
                if (c.soloGame) {
                    EXPECT_FALSE(FindSpell(code)->offensive) << "kind " << code;
                }
            } else {
                EXPECT_GE(code, 0);
            }
        }
        EXPECT_EQ(spells, 1);
        EXPECT_TRUE(engine.QueuedPieces().empty());
        // Gravity chains outlive a game: let them end before the next seed's table.
        engine.StopGame();
        Advance(5000);
    }
}

// A server that deals the spell pieces draws them: the engine spends its credit, asks for
// the tier it bought and queues the piece it is dealt, and no other.
TEST_F(EngineTest, AServerThatDealsSpellPiecesIsAskedForTheBoughtTier) {
    engine.SetNetworkSession(&link, "Ann");
    Deliver(GameMessageKind::DEALS_SPELL_PIECES, 0, 1);
    Deliver(GameMessageKind::TABLE_TAKEN, 0, 0, 2);
    engine.StartGame();
    FillRows(engine, 4);
    DropAt(6, 3, 4, 5);
    DropAt(2, 3, 5, 6);
    EXPECT_EQ(engine.Credit(), 300);
    const std::vector<GameMessage> asked = link.OfKind(GameMessageKind::REQUEST_SPELL_PIECE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].a, 3);
    EXPECT_TRUE(engine.QueuedPieces().empty()) << "nothing drawn by the engine itself";
    // Not a spell piece, another table's, then ours.
    Deliver(GameMessageKind::SPELL_PIECE, 0, 1, 2, 3, 0);
    Deliver(GameMessageKind::SPELL_PIECE, 0, 22, 22, 3, 0);
    Deliver(GameMessageKind::SPELL_PIECE, 0, 22, 2, 3, 1);
    Deliver(GameMessageKind::SPELL_PIECE, 0, 1, 22, 3, 0);
    const PieceCodes next = engine.NextPiece();
    const std::vector<PieceCodes> queued = engine.QueuedPieces();
    const bool dealt = (next.bottom == 1 && next.middle == 22 && next.top == 3) ||
                       (queued.size() == 1 && queued[0].middle == 22);
    EXPECT_TRUE(dealt);
    EXPECT_LE(queued.size(), 1u);
    engine.StopGame();
    Advance(5000);
}

INSTANTIATE_TEST_SUITE_P(Tiers, CreditTierTest,
                         ::testing::Values(TierCase{1, 7, 100, true}, TierCase{2, 14, 300, true},
                                           TierCase{4, 21, 300, true}, TierCase{4, 21, 300, false}));

}  // namespace
