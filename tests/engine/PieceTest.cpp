// SPDX-License-Identifier: GPL-3.0-or-later
// The falling piece: moves, rotation, the lock delay, fast drop, speed-ups, pause.
#include "EngineFixture.h"

namespace {

struct MoveCase {
    const char* name;
    std::vector<std::array<int, 2>> blocks;  // column, row
    int ticks;                               // fall ticks before the move
    PlayerAction action;
    int32_t startColumn;
    int32_t expectedColumn;
};
// The case as the test output names it.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class PieceMoveTest : public EngineTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PieceMoveTest, MovesOnlyWhereTheBottomBlockFits) {
    const MoveCase& c = GetParam();
    StartSolo();
    for (auto& b : c.blocks) engine.PlaceBlock(b[0], b[1], 4);
    SetPiece(1, 2, 3);
    PlayerAction step = c.startColumn > 3 ? PlayerAction::RIGHT : PlayerAction::LEFT;
    while (engine.PieceColumn() != c.startColumn) engine.KeyAction(step);
    Advance(static_cast<uint64_t>(c.ticks) * 350);
    sink.Clear();
    engine.KeyAction(c.action);
    EXPECT_EQ(engine.PieceColumn(), c.expectedColumn);
    bool moved = c.expectedColumn != c.startColumn;
    EXPECT_EQ(sink.OfType(GameEventType::PIECE_MOVED).size(), moved ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PieceMoveTest,
    ::testing::Values(
        MoveCase{"RightEdge", {}, 0, PlayerAction::RIGHT, 6, 6},
        MoveCase{"LeftEdge", {}, 0, PlayerAction::LEFT, 0, 0},
        MoveCase{"BottomNeighbourTaken", {{4, 2}}, 2, PlayerAction::RIGHT, 3, 3},
        // Middle and top rows of the neighbour are taken, the bottom's is free: it moves.
        MoveCase{"OnlyUpperNeighboursTaken", {{2, 0}, {2, 1}}, 2, PlayerAction::LEFT, 3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, SoloStartDealsTheFirstPieceBeforeReturning) {
    StartSolo();
    ASSERT_EQ(link.OfKind(GameMessageKind::REQUEST_PIECE).size(), 1u);
    EXPECT_EQ(link.OfKind(GameMessageKind::REQUEST_PIECE)[0].a, 0);
    EXPECT_TRUE(engine.PieceActive());
    EXPECT_EQ(engine.PieceColumn(), 3);
    EXPECT_EQ(engine.PieceRow(), 0);
    // The preview came first (24), then the piece (3, 4), then the start (1).
    int preview = sink.IndexOf(GameEventType::NEXT_PIECE);
    int piece = sink.IndexOf(GameEventType::NEW_PIECE);
    int start = sink.IndexOf(GameEventType::GAME_START);
    EXPECT_LT(preview, piece);
    EXPECT_LT(piece, start);
}

TEST_F(EngineTest, RotationCyclesCodesButNotSpecialPieces) {
    StartSolo();
    SetPiece(1, 2, 3);
    sink.Clear();
    engine.KeyAction(PlayerAction::ROTATE);
    PieceCodes p = engine.CurrentPiece();
    EXPECT_EQ(p.bottom, 2);
    EXPECT_EQ(p.middle, 3);
    EXPECT_EQ(p.top, 1);
    ASSERT_EQ(sink.OfType(GameEventType::PIECE_CODES).size(), 1u);
    EXPECT_EQ(sink.OfType(GameEventType::PIECE_CODES)[0].Bottom(), 2);
    EXPECT_EQ(sound.Count(SoundSample::ROTATION), 1);

    for (int32_t bottom : {CGameEngine::PIECE_SPECIAL, CGameEngine::PIECE_RAIN}) {
        SetPiece(bottom, 2, 3);
        engine.KeyAction(PlayerAction::ROTATE);
        EXPECT_EQ(engine.CurrentPiece().bottom, bottom);
    }
    EXPECT_EQ(sound.Count(SoundSample::ROTATION), 1);
}

TEST_F(EngineTest, TouchdownWaitsTheLockDelayAndAMoveOverAGapStartsANewWait) {
    StartSolo();
    FillColumn(3, 10, 0, 1);
    SetPiece(2, 4, 5);
    Advance(3500);  // ten ticks: resting on row 10, waiting
    EXPECT_EQ(engine.PieceRow(), 9);
    EXPECT_FALSE(engine.PieceActive());
    Advance(100);
    engine.KeyAction(PlayerAction::RIGHT);  // over the empty column 4
    EXPECT_TRUE(engine.PieceActive());
    Advance(2000);  // the first wait ran out while falling: nothing lands; touchdown at 5600
    EXPECT_TRUE(sink.OfType(GameEventType::PIECE_LANDED).empty());
    EXPECT_EQ(engine.PieceRow(), 14);
    Advance(399);
    EXPECT_TRUE(sink.OfType(GameEventType::PIECE_LANDED).empty());
    Advance(1);
    EXPECT_EQ(sink.OfType(GameEventType::PIECE_LANDED).size(), 1u);
    EXPECT_EQ(engine.CellColour(0, 4, 14), 2);
}

TEST_F(EngineTest, MoveOntoAColumnOfTheSameHeightLandsAtTheNextTick) {
    StartSolo();
    FillColumn(3, 10, 0, 1);
    FillColumn(4, 10, 3, 6);
    SetPiece(2, 4, 5);
    Advance(3600);
    engine.KeyAction(PlayerAction::RIGHT);
    Advance(249);  // next tick at 3850, before the first wait would end at 3900
    EXPECT_TRUE(sink.OfType(GameEventType::PIECE_LANDED).empty());
    Advance(1);
    EXPECT_EQ(sink.OfType(GameEventType::PIECE_LANDED).size(), 1u);
    EXPECT_EQ(engine.CellColour(0, 4, 9), 2);
}

TEST_F(EngineTest, FastDropHeldThroughLandingSkipsTheWaitButNotTheNormalPeriod) {
    StartSolo();
    SetPiece(2, 4, 5);
    engine.KeyAction(PlayerAction::FAST_DROP, 0);
    EXPECT_EQ(engine.FallPeriod(), 35);
    Advance(525);  // 14 rows at 35 ms, touchdown at the 15th tick: no wait
    ASSERT_EQ(sink.OfType(GameEventType::PIECE_LANDED).size(), 1u);
    EXPECT_EQ(engine.FallPeriod(), 350);

    SetPiece(3, 6, 0);
    sink.Clear();
    engine.KeyAction(PlayerAction::FAST_DROP, 0);  // still held: changes nothing
    Advance(350);
    ASSERT_EQ(sink.OfType(GameEventType::PIECE_FELL).size(), 1u);
    EXPECT_EQ(sink.OfType(GameEventType::PIECE_FELL)[0].PeriodMs(), 350);
    Advance(350 * 11);  // resting on row 12 of column 3: lands at this tick, no wait
    EXPECT_EQ(sink.OfType(GameEventType::PIECE_LANDED).size(), 1u);

    engine.KeyAction(PlayerAction::FAST_DROP, 1);
    engine.KeyAction(PlayerAction::FAST_DROP, 0);
    EXPECT_EQ(engine.FallPeriod(), 35);
    EXPECT_EQ(sound.Count(SoundSample::FAST_DROP_KEY), 4);
}

TEST_F(EngineTest, SpeedUpsStopAtTheirFloors) {
    StartSolo();
    engine.Pause();
    Advance(20000);
    EXPECT_EQ(engine.NormalPeriod(), 315);
    EXPECT_EQ(engine.FastPeriod(), 50);  // above the starting 35
    Advance(20000 * 20);
    EXPECT_EQ(engine.NormalPeriod(), 85);
    EXPECT_EQ(engine.FastPeriod(), 50);
    EXPECT_FALSE(engine.PieceActive() && engine.PieceRow() > 0) << "a paused piece stays put";

    // With other players the floor is 90 and the step 30 s.
    CManualClock netClock;
    CGameEngine net(netClock, random, sink, sound, nullptr);
    RecordingLink netLink;
    net.SetNetworkSession(&netLink, "Ann");
    GameBytes seat = BuildGame({0, GameMessageKind::TABLE_TAKEN, 1, 2});
    net.OnSessionMessage(seat.data(), seat.size());
    net.StartGame();
    netClock.Advance(29999);
    EXPECT_EQ(net.NormalPeriod(), 350);
    netClock.Advance(1 + 30000 * 20);
    EXPECT_EQ(net.NormalPeriod(), 90);
}

TEST_F(EngineTest, SpeedUpDuringAFastDropFallsAtTheNormalPeriodAgain) {
    StartSolo();
    engine.Pause();
    Advance(19900);
    engine.Resume();
    SetPiece(2, 4, 5);
    engine.KeyAction(PlayerAction::FAST_DROP, 0);
    Advance(100);  // speed-up at 20000
    sink.Clear();
    Advance(315);
    auto falls = sink.OfType(GameEventType::PIECE_FELL);
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_EQ(falls[0].PeriodMs(), 315);
    // The key is still down: pressing again changes nothing until it is released.
    engine.KeyAction(PlayerAction::FAST_DROP, 0);
    EXPECT_EQ(engine.FallPeriod(), 315);
    engine.KeyAction(PlayerAction::FAST_DROP, 1);
    engine.KeyAction(PlayerAction::FAST_DROP, 0);
    EXPECT_EQ(engine.FallPeriod(), 50);
}

TEST_F(EngineTest, PauseHoldsTheFallUntilResume) {
    StartSolo();
    SetPiece(2, 4, 5);
    engine.Pause();
    Advance(20000 + 700);  // a speed-up while paused does not restart the fall
    EXPECT_EQ(engine.PieceRow(), 0);
    engine.Resume();
    Advance(315);
    EXPECT_EQ(engine.PieceRow(), 1);
}

}  // namespace
