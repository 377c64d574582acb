// SPDX-License-Identifier: GPL-3.0-or-later
// The computer player's copy of the rules against the real engine: the same table and the
// same piece must end in the same table and the same points.
#include <gtest/gtest.h>

#include "CBotBoard.h"
#include "CGameEngine.h"
#include "CGameServer.h"
#include "CInProcessDelivery.h"
#include "CManualClock.h"
#include "GameEvents.h"

namespace {

struct CountingSink : IEventSink {
    int landings = 0;
    void RaiseEvent(const GameEventRecord& r) override {
        if (r.type == GameEventType::PIECE_LANDED) ++landings;
    }
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
};

// A solo game on the manual clock with a prepared table.
class RealTable {
public:
    explicit RealTable(uint32_t seed) : random(seed) {
        engine.SetSessionLink(&delivery);
        server.AttachTransport(&delivery);
        server.HostGame("Mivara", true, 0, 1, nullptr);
        engine.SetSolo();
        engine.KeyAction(PlayerAction::TAKE_TABLE, 0);
        engine.StartGame();
    }
    void Fill(const CBotBoard& board) {
        for (int x = 0; x < CBotBoard::COLUMNS; ++x)
            for (int y = 0; y < CBotBoard::ROWS; ++y)
                if (board.Code(x, y) != CBotBoard::EMPTY) engine.PlaceBlock(x, y, board.Code(x, y));
    }
    // Steers the falling piece there, drops it and waits for the chain to end; the next
    // piece is held at the top.
    void DropAt(int column, const PieceCodes& piece) {
        engine.OnSessionMessage(FirstPiece(piece).data(), GAME_SIZE);
        while (engine.PieceColumn() < column) engine.KeyAction(PlayerAction::RIGHT);
        while (engine.PieceColumn() > column) engine.KeyAction(PlayerAction::LEFT);
        engine.KeyAction(PlayerAction::FAST_DROP, 0);
        for (int i = 0; i < 1000 && sink.landings == 0; ++i) clock.Advance(5);
        engine.Pause();
        clock.Advance(20000);
    }
    CBotBoard Board() const {
        OwnGameView view;
        engine.ReadOwnView(view);
        return CBotBoard::FromCells(view.cells.data());
    }
    CGameEngine& Engine() { return engine; }

private:
    GameBytes FirstPiece(const PieceCodes& p) {
        return BuildGame(
            GameMessage{0, GameMessageKind::FIRST_PIECE, p.bottom, p.middle, p.top, 0, 0});
    }
    CManualClock clock;
    CRandom random;
    CountingSink sink;
    CSilentSound sound;
    CGameEngine engine{clock, random, sink, sound, nullptr};
    CGameServer server{random};
    CInProcessDelivery delivery{engine, server};
};

// A settled random table: columns of random heights and colours, lines already gone.
CBotBoard RandomBoard(CRandom& r, int maxHeight) {
    CBotBoard board;
    for (int x = 0; x < CBotBoard::COLUMNS; ++x) {
        int height = r.RandRange(0, maxHeight + 1);
        for (int y = CBotBoard::ROWS - height; y < CBotBoard::ROWS; ++y)
            board.Set(x, y, static_cast<int8_t>(r.RandRange(0, 5)));  // few colours: many lines
    }
    board.Settle();
    return board;
}

TEST(BotBoardTest, LandingsEndAsInTheRealEngine) {
    CRandom r(2024);
    int clearsSeen = 0, combosSeen = 0;
    for (int trial = 0; trial < 40; ++trial) {
        CBotBoard board = RandomBoard(r, 12);
        PieceCodes piece{r.RandRange(0, 5), r.RandRange(0, 5), r.RandRange(0, 5)};
        int column = r.RandRange(0, 7);
        // The piece must be able to get there from the entry column at the top.
        bool reachable = true;
        for (int x = std::min(column, 3); x <= std::max(column, 3); ++x)
            reachable &= board.Top(x) > 0;
        if (!reachable) continue;

        RealTable real(static_cast<uint32_t>(trial + 1));
        real.Fill(board);
        real.DropAt(column, piece);

        CBotBoard predicted = board;
        LandingOutcome outcome = predicted.Land(column, piece);
        SCOPED_TRACE("trial " + std::to_string(trial));
        EXPECT_EQ(outcome.points, real.Engine().Score());
        EXPECT_EQ(outcome.lost, !real.Engine().Playing());
        if (!outcome.lost) {
            for (int x = 0; x < CBotBoard::COLUMNS; ++x)
                for (int y = 0; y < CBotBoard::ROWS; ++y)
                    EXPECT_EQ(predicted.Colour(x, y), real.Board().Colour(x, y)) << x << "," << y;
        }
        clearsSeen += outcome.removed > 0;
        combosSeen += outcome.comboLevel >= 2;
    }
    // The fixture is worth something only if it clears lines and sets off chains.
    EXPECT_GT(clearsSeen, 5);
    EXPECT_GT(combosSeen, 0);
}

TEST(BotBoardTest, SpecialPiecesDoWhatTheirLandingDoes) {
    CBotBoard board;
    for (int x = 0; x < CBotBoard::COLUMNS; ++x)
        for (int y = 10; y < CBotBoard::ROWS; ++y) board.Set(x, y, static_cast<int8_t>((x + 2 * y) % 4 + 1));
    board.Settle();
    const int before = board.BlockCount();

    CBotBoard acid = board;
    acid.Land(2, {CGameEngine::PIECE_SPECIAL, 3, SpecialTop::ACID_RAIN});
    EXPECT_EQ(acid.Height(2), 0);

    CBotBoard drop = board;
    drop.Land(4, {CGameEngine::PIECE_RAIN, 6, 3});
    EXPECT_EQ(drop.BlockCount(), before + 1);

    CBotBoard bomb = board;
    bomb.Land(3, {CGameEngine::PIECE_SPECIAL, 0, 0});
    EXPECT_LE(bomb.BlockCount(), before - 3);  // the ring below and beside the landing cell
}

}  // namespace
