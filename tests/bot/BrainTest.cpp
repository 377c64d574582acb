// SPDX-License-Identifier: GPL-3.0-or-later
// Tables where the best move is known: the search and the spell tactics must find it.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "BotLevels.h"
#include "CPlacementSearch.h"
#include "CSpellTactics.h"
#include "SessionInterfaces.h"

namespace {

// A table drawn as text, top row first; '.' is free, '0'..'6' a colour. Rows not given
// are free; the last line given is the floor.
CBotBoard Draw(const std::vector<std::string>& rows) {
    CBotBoard board;
    int y = CBotBoard::ROWS - static_cast<int>(rows.size());
    for (const std::string& row : rows) {
        for (int x = 0; x < CBotBoard::COLUMNS && x < static_cast<int>(row.size()); ++x)
            if (row[x] != '.') board.Set(x, y, static_cast<int8_t>(row[x] - '0'));
        ++y;
    }
    return board;
}

Placement Best(const CBotBoard& board, const PieceCodes& piece) {
    PieceSituation s;
    s.piece = piece;
    s.column = 3;
    s.row = 0;
    s.rowsPerPress = 0.25;
    CPlacementSearch::Options o;
    std::vector<Placement> ranked = CPlacementSearch::Rank(board, s, o);
    EXPECT_FALSE(ranked.empty());
    return ranked.empty() ? Placement{} : ranked.front();
}

TEST(BrainTest, CompletesAnOpenLine) {
    // Two fives on the floor at the right: the piece's five goes beside them, turned to
    // the bottom.
    CBotBoard board = Draw({"1234.55"});
    Placement p = Best(board, {6, 5, 2});
    EXPECT_EQ(p.column, 4);
    EXPECT_EQ(CPlacementSearch::Rotated({6, 5, 2}, p.rotations).bottom, 5);
}

TEST(BrainTest, PrefersTheTwoLevelCombo) {
    // A one beside two ones clears the floor; the four above it falls into a row with
    // the two fours that fall and stay beside it: a combo, worth far more than the single
    // line the other turns make.
    CBotBoard board = Draw({"54.....",
                            "11.4523"});
    Placement p = Best(board, {6, 1, 4});
    EXPECT_EQ(p.column, 2);
    PieceCodes turned = CPlacementSearch::Rotated({6, 1, 4}, p.rotations);
    EXPECT_EQ(turned.bottom, 1);
    EXPECT_EQ(turned.middle, 4);
    CBotBoard after = board;
    LandingOutcome outcome = after.Land(p.column, turned);
    EXPECT_EQ(outcome.comboLevel, 2);
    EXPECT_EQ(outcome.points, 300 + 4 * 300);
}

TEST(BrainTest, StaysOutOfColumnsThatOverflow) {
    // The middle and the right are filled to three rows from the top: a piece landing
    // there ends the game. The left is low, and the piece can still get there. Colours
    // step so that no two neighbours match: the table holds no line.
    CBotBoard board;
    for (int x = 0; x < CBotBoard::COLUMNS; ++x)
        for (int y = x >= 3 ? 3 : 9; y < CBotBoard::ROWS; ++y)
            board.Set(x, y, static_cast<int8_t>((x + 3 * y) % 7));
    ASSERT_EQ(CBotBoard(board).Settle().removed, 0);
    Placement p = Best(board, {3, 4, 5});
    EXPECT_FALSE(p.lost);
    EXPECT_LE(p.column, 2);
    CBotBoard middle = board;
    EXPECT_TRUE(middle.Land(3, {0, 1, 2}).lost);
}

struct CastCase {
    const char* what;
    int32_t kind;
    bool ownHigh;
    bool withOpponents;
    bool cast;
    int32_t target;
    int32_t defensive;
};
// The case as the test output names it.
void PrintTo(const CastCase& c, std::ostream* os) {
    *os << c.what;
}

class SpellTacticsTest : public ::testing::TestWithParam<CastCase> {};

TEST_P(SpellTacticsTest, CastsWhereItHelps) {
    const CastCase& c = GetParam();
    CBotBoard own = c.ownHigh ? Draw({"1......", "2......", "3......", "4......", "5......",
                                      "6......", "0......", "1......", "2121212"})
                              : CBotBoard();
    std::vector<OpponentTable> opponents;
    if (c.withOpponents) {
        // Table 2 is nearly full, table 5 nearly empty: table 5 is the one to beat.
        opponents.push_back({2, Draw({"1212121", "2121212", "1212121", "2121212", "1212121",
                                      "2121212", "1212121", "2121212"})});
        opponents.push_back({5, Draw({"1......"})});
    }
    CastChoice choice = CSpellTactics::Choose(c.kind, own, opponents, true);
    EXPECT_EQ(choice.cast, c.cast);
    if (c.cast) {
        EXPECT_EQ(choice.target, c.target);
        EXPECT_EQ(choice.defensive, c.defensive);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpellTacticsTest,
    ::testing::Values(CastCase{"AddRowAtTheLeader", 7, false, true, true, 6, 0},
                      CastCase{"MirrorAtTheLeader", 10, true, true, true, 6, 0},
                      CastCase{"OffensiveKeptWithNobodyToHit", 7, false, false, false, 0, 0},
                      CastCase{"RowRemoverKeptOnAnEmptyTable", 8, false, true, false, 0, 0},
                      CastCase{"RowRemoverOnAHighTable", 8, true, true, true, TARGET_AUTO, 1},
                      CastCase{"BombOnAHighTable", 9, true, false, true, TARGET_AUTO, 1},
                      CastCase{"MeteorKeptWhileTheMiddleIsLow", 27, true, true, false, 0, 0}),
    [](const ::testing::TestParamInfo<CastCase>& info) { return std::string(info.param.what); });

TEST(SpellTacticsTest, OpponentsWhoLeadAlikeAreDrawnByLot) {
    // Empty tables at a round's start: each is the target for some draw, the full one never.
    std::vector<OpponentTable> opponents{{1, CBotBoard()}, {3, Draw({"1212121"})}, {6, CBotBoard()},
                                         {9, CBotBoard()}};
    std::set<int> hit;
    for (uint32_t draw = 0; draw < 12; ++draw) hit.insert(CSpellTactics::Leader(opponents, draw));
    EXPECT_EQ(hit, (std::set<int>{1, 6, 9}));
}

TEST(SpellTacticsTest, BeginnersLeaveTheTargetToTheServer) {
    std::vector<OpponentTable> opponents{{4, CBotBoard()}};
    CastChoice choice = CSpellTactics::Choose(7, CBotBoard(), opponents, false);
    EXPECT_TRUE(choice.cast);
    EXPECT_EQ(choice.target, TARGET_AUTO);
    EXPECT_EQ(choice.defensive, 0);
}

}  // namespace

TEST(BotLevelsTest, OpponentsSpreadEvenlyFromTheLowestToTheHighestLevel) {
    auto spread = [](int lowest, int highest, int count) {
        std::vector<int> levels;
        for (int i = 0; i < count; ++i) levels.push_back(SpreadLevel(lowest, highest, i, count));
        return levels;
    };
    EXPECT_EQ(spread(1, 5, 3), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(spread(1, 5, 4), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(spread(2, 3, 5), (std::vector<int>{2, 2, 3, 3, 3}));
    EXPECT_EQ(spread(1, 5, 1), (std::vector<int>{1}));
    EXPECT_EQ(spread(4, 4, 2), (std::vector<int>{4, 4}));
}
