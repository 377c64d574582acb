// SPDX-License-Identifier: GPL-3.0-or-later
// Spells: the pile, casting through the in-process server, and what each effect does.
#include <algorithm>
#include <ostream>

#include "EngineFixture.h"
#include "SpellCatalogue.h"

namespace {

class SpellTest : public EngineTest {
protected:
    void SetUp() override { StartSolo(); }
    // The server's order to apply a spell to our table.
    void Apply(SpellKind kind) { Apply(Code(kind)); }
    void Apply(int kind) { Deliver(GameMessageKind::APPLY_SPELL, SOLO_PLAYER_ID, kind, 1); }
    // Gains `kind` by completing a floor line of its colour in columns `first`..`first` + 2.
    void Gain(int32_t kind, int first) {
        engine.PlaceBlock(first, 14, kind);
        engine.PlaceBlock(first + 1, 14, kind % 7);
        DropAt(first + 2, kind % 7, (kind + 2) % 7, (kind + 4) % 7);
    }
    std::vector<int32_t> RemovedIds(RemoveReason reason) const {
        std::vector<int32_t> ids;
        for (const auto& e : sink.OfType(GameEventType::BLOCK_REMOVED))
            if (e.Reason() == reason)
                ids.push_back(e.BlockId());
        return ids;
    }
};

TEST_F(SpellTest, PileServesTheLatestGainAndCastsNeedARunningGame) {
    Gain(10, 0);  // Mirror, offensive
    Gain(12, 4);  // Lunar gravity, defensive
    EXPECT_EQ(engine.SpellPile(), (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(engine.IsTopSpellDefensive(), 1);

    sink.Clear();
    engine.KeyAction(PlayerAction::CAST, TARGET_AUTO, engine.IsTopSpellDefensive());
    ASSERT_EQ(link.OfKind(GameMessageKind::CAST).size(), 1u);
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST)[0].a, 12);
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST)[0].b, TARGET_AUTO);
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST)[0].c, 1);
    // The server sent it back to us and announced it.
    EXPECT_EQ(sink.OfType(GameEventType::LUNAR_GRAVITY).size(), 1u);
    ASSERT_EQ(sink.OfType(GameEventType::SPELL_CAST).size(), 1u);
    EXPECT_EQ(sink.OfType(GameEventType::SPELL_CAST)[0].Spell(), 12);
    EXPECT_EQ(sink.OfType(GameEventType::SPELL_TOP).at(0).Spell(), 10);
    EXPECT_EQ(engine.IsTopSpellDefensive(), 0);

    engine.StopGame();
    engine.KeyAction(PlayerAction::CAST, 1, 0);
    EXPECT_EQ(engine.SpellPile(), (std::vector<int32_t>{10}));
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST).size(), 1u);

    engine.StartGame();
    EXPECT_EQ(engine.IsTopSpellDefensive(), -1);
    sink.Clear();
    engine.KeyAction(PlayerAction::CAST, 1, 0);
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST).size(), 1u);
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(SpellTest, CastAtTableOneReachesUsAndOffensiveAutoCastsAreLostAlone) {
    Gain(12, 0);
    engine.KeyAction(PlayerAction::CAST, 1, 0);  // table number 1 is our table 0
    EXPECT_EQ(sink.OfType(GameEventType::LUNAR_GRAVITY).size(), 1u);
    Gain(10, 4);
    size_t before = sink.OfType(GameEventType::BLOCK_REMOVED).size();
    engine.KeyAction(PlayerAction::CAST, TARGET_AUTO, 0);  // nobody else to hit
    EXPECT_TRUE(engine.SpellPile().empty());
    EXPECT_EQ(sink.OfType(GameEventType::BLOCK_REMOVED).size(), before);
}

TEST_F(SpellTest, AnAutomaticCastGoesTheWayOfTheSpellReallyTaken) {
    // The pile was read with a defensive spell on top; an attack arrived before the key.
    Gain(12, 0);
    const int32_t readBefore = engine.IsTopSpellDefensive();
    Gain(7, 4);
    engine.KeyAction(PlayerAction::CAST, TARGET_AUTO, readBefore);
    ASSERT_EQ(link.OfKind(GameMessageKind::CAST).size(), 1u);
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST)[0].a, 7);
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST)[0].c, 0);
    // Aimed at a table, the flag is the player's to give.
    engine.KeyAction(PlayerAction::CAST, 1, 1);
    EXPECT_EQ(link.OfKind(GameMessageKind::CAST).back().c, 1);
}

TEST_F(SpellTest, AddRowIntoAFullColumnEndsTheGameOnceAndStillAddsTheRow) {
    FillColumn(3, 0, 0, 1);  // column 3 reaches row 0
    engine.PlaceBlock(0, 14, 4);
    sink.Clear();
    Apply(SpellKind::ADD_ROW);
    EXPECT_EQ(sound.Count(SoundSample::ADD_ROW), 1);
    EXPECT_FALSE(engine.Playing());
    EXPECT_EQ(link.OfKind(GameMessageKind::OUT).size(), 1u);
    // Every column got a new bottom block unlike the one pushed up above it.
    for (int x = 0; x < TABLE_COLUMNS; ++x) {
        EXPECT_NE(engine.CellColour(0, x, 14), -1);
        EXPECT_NE(engine.CellColour(0, x, 14), engine.CellColour(0, x, 13));
    }
    EXPECT_EQ(engine.CellColour(0, 0, 13), 4);
    EXPECT_EQ(sink.OfType(GameEventType::BLOCK_MOVED).size(), 7u * 14u);  // empty cells too
    // The top block and the one pushed onto it share row 0; the later record shows.
    EXPECT_EQ(engine.Blocks(0).size(), 15u + 1u + 7u);
    EXPECT_EQ(engine.CellColour(0, 3, 0), 1);

    Apply(SpellKind::ADD_ROW);  // our game is over already: no second loss is announced
    EXPECT_EQ(link.OfKind(GameMessageKind::OUT).size(), 1u);
}

// Another player may keep sending rows to a lost table: the blocks pushed out of its full
// columns must not pile up without end, or every row would take longer than the last.
TEST_F(SpellTest, RowsSentToALostTableKeepOnlyAFewHiddenTopBlocks) {
    FillColumn(3, 0, 0, 1);
    for (int i = 0; i < 40; ++i) Apply(SpellKind::ADD_FOUR_ROWS);  // 160 rows
    // Every column is full; row 0 holds the block shown and at most two hidden ones each.
    EXPECT_LE(engine.Blocks(0).size(), 105u + 7u * 2u);
    EXPECT_EQ(link.OfKind(GameMessageKind::OUT).size(), 1u);
    for (int x = 0; x < TABLE_COLUMNS; ++x) EXPECT_NE(engine.CellColour(0, x, 0), -1);
    // The ones let go leave the screen quietly, as shaken blocks do.
    EXPECT_FALSE(RemovedIds(RemoveReason::SHAKE).empty());
    EXPECT_TRUE(RemovedIds(RemoveReason::CLEARED).empty());
}

TEST_F(SpellTest, RemoveRowTakesTheFloorAndTheRestFallsStepByStep) {
    Apply(SpellKind::REMOVE_ROW);
    EXPECT_EQ(RemovedIds(RemoveReason::CLEARED), std::vector<int32_t>(7, -1));

    sink.Clear();
    engine.PlaceBlock(2, 14, 1);
    engine.PlaceBlock(2, 13, 3);
    engine.PlaceBlock(2, 12, 5);
    Apply(SpellKind::REMOVE_ROW);
    EXPECT_EQ(sound.Count(SoundSample::REMOVE_ROW), 2);
    auto removed = RemovedIds(RemoveReason::CLEARED);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), -1), 6);
    // The first gravity step ran with the removal: the stack is down one row.
    EXPECT_EQ(engine.CellColour(0, 2, 14), 3);
    EXPECT_EQ(engine.CellColour(0, 2, 13), 5);
    EXPECT_EQ(engine.CellColour(0, 2, 12), -1);
}

TEST_F(SpellTest, MirrorMovesBlocksAcrossAndThePieceMeetsThemThere) {
    engine.PlaceBlock(2, 0, 4);  // beside the new piece's bottom block, on its left
    engine.KeyAction(PlayerAction::LEFT);
    EXPECT_EQ(engine.PieceColumn(), 3);
    sink.Clear();
    Apply(SpellKind::MIRROR);
    auto removed = sink.OfType(GameEventType::BLOCK_REMOVED);
    auto added = sink.OfType(GameEventType::BLOCK_ADDED);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].Reason(), RemoveReason::MIRROR);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].Column(), 4);
    EXPECT_EQ(added[0].BlockId(), removed[0].BlockId());  // the same block, shown in its new column
    EXPECT_EQ(engine.CellColour(0, 4, 0), 4);
    EXPECT_EQ(engine.CellColour(0, 2, 0), -1);
    engine.KeyAction(PlayerAction::RIGHT);
    EXPECT_EQ(engine.PieceColumn(), 3);
    engine.KeyAction(PlayerAction::LEFT);
    EXPECT_EQ(engine.PieceColumn(), 2);
}

TEST_F(SpellTest, MilkShakeMovesEveryColourUpAndScansNothing) {
    engine.PlaceBlock(0, 14, 13);  // spell kind 13: becomes colour 0, the spell is lost
    engine.PlaceBlock(1, 14, 6);   // colour 6 wraps round to 0
    engine.PlaceBlock(2, 14, 6);
    engine.PlaceBlock(4, 14, 2);
    sink.Clear();
    Apply(SpellKind::MILK_SHAKE);
    EXPECT_EQ(sound.Count(SoundSample::MILK_SHAKE), 1);
    EXPECT_EQ(RemovedIds(RemoveReason::SHAKE).size(), 4u);
    auto added = sink.OfType(GameEventType::BLOCK_ADDED);
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0].BlockCode(), 0);
    EXPECT_EQ(added[3].BlockCode(), 3);
    // Three 0s in a row now, but no scan follows the shake.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(engine.CellColour(0, x, 14), 0);
    EXPECT_TRUE(RemovedIds(RemoveReason::CLEARED).empty());
}

struct RemoverCase {
    const char* name;
    std::vector<std::array<int, 3>> blocks;  // column, row, code
    int removed;
    int samples;
};
// The case as the test output names it.
void PrintTo(const RemoverCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourRemoverTest : public SpellTest, public ::testing::WithParamInterface<RemoverCase> {};

TEST_P(ColourRemoverTest, RemovesTheColourItLandsOn) {
    const RemoverCase& c = GetParam();
    for (auto& b : c.blocks) engine.PlaceBlock(b[0], b[1], b[2]);
    sink.Clear();
    DropAt(3, CGameEngine::PIECE_SPECIAL, 1, 1);
    EXPECT_EQ(RemovedIds(RemoveReason::CLEARED).size(), static_cast<size_t>(c.removed));
    EXPECT_EQ(sound.Count(SoundSample::COLOUR_REMOVER), c.samples);
    EXPECT_EQ(sound.Count(SoundSample::LANDING), 0) << "the piece never becomes a block";
}

INSTANTIATE_TEST_SUITE_P(
    Remover, ColourRemoverTest,
    ::testing::Values(
        RemoverCase{"OnABlock", {{3, 14, 2}, {0, 14, 2}, {6, 9, 9}, {1, 14, 4}}, 3, 1},
        RemoverCase{"OnTheFloor", {{0, 14, 2}, {1, 14, 4}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpellTest, SmallBombInColumnZeroBlastsOnlyCellsOnTheTable) {
    FillColumn(0, 10, 0, 1);  // ids 0..4
    FillColumn(1, 8, 3, 6);   // ids 5..11
    sink.Clear();
    DropAt(0, CGameEngine::PIECE_SPECIAL, 0, 0);  // lands in row 9
    EXPECT_EQ(sound.Count(SoundSample::SMALL_BOMB), 1);
    Advance(599);
    EXPECT_TRUE(RemovedIds(RemoveReason::BLAST).empty());
    Advance(1);
    Advance(800);
    // (0,10) at 600, (1,10) 800, (1,9) 1000, (1,8) 1200, the empty (0,8) at 1400.
    EXPECT_EQ(RemovedIds(RemoveReason::BLAST), (std::vector<int32_t>{0, 7, 6, 5, -1}));
    EXPECT_EQ(engine.CellColour(0, 0, 10), -1);
    EXPECT_EQ(engine.CellColour(0, 1, 10), -1);
    EXPECT_NE(engine.CellColour(0, 1, 11), -1);
}

TEST_F(SpellTest, AcidRainFallsThroughAColumnDestroyingEachBlock) {
    FillColumn(3, 10, 0, 1);  // ids 0..4
    SetPiece(CGameEngine::PIECE_SPECIAL, 3, 5);
    Advance(15 * 350 + 400);  // through to the floor, then the wait
    EXPECT_EQ(sink.OfType(GameEventType::PIECE_LANDED).size(), 1u);
    auto removed = RemovedIds(RemoveReason::CLEARED);
    removed.erase(std::remove(removed.begin(), removed.end(), -1), removed.end());
    EXPECT_EQ(removed, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    for (int y = 0; y < TABLE_ROWS; ++y) EXPECT_EQ(engine.CellColour(0, 3, y), -1);
}

TEST_F(SpellTest, LunarGravityDuringMarsGravityEndsFiveSecondsAfterTheSecond) {
    Apply(SpellKind::MARS_GRAVITY);
    EXPECT_EQ(engine.FallPeriod(), 45);
    Advance(1000);
    Apply(SpellKind::LUNAR_GRAVITY);
    EXPECT_EQ(engine.FallPeriod(), 1300);
    Advance(3500);  // Mars would have ended here
    EXPECT_EQ(engine.NormalPeriod(), 1300);
    EXPECT_TRUE(sink.OfType(GameEventType::GRAVITY_END).empty());
    Advance(1499);
    EXPECT_TRUE(sink.OfType(GameEventType::GRAVITY_END).empty());
    Advance(1);
    EXPECT_EQ(sink.OfType(GameEventType::GRAVITY_END).size(), 1u);
    EXPECT_EQ(sound.Count(SoundSample::GRAVITY_END), 1);
    EXPECT_EQ(engine.NormalPeriod(), 350);
    EXPECT_EQ(engine.FastPeriod(), 35);
}

TEST_F(SpellTest, RainServesItsDropsBeforeABombThatCameAfterIt) {
    Apply(SpellKind::RAIN);
    Apply(SpellKind::SMALL_BOMB);
    PieceCodes next = engine.NextPiece();
    EXPECT_EQ(next.bottom, CGameEngine::PIECE_RAIN);
    EXPECT_EQ(next.top, 3);
    auto queued = engine.QueuedPieces();
    ASSERT_EQ(queued.size(), 7u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(queued[i].top, 3);
    EXPECT_EQ(queued[5].top, 4);
    EXPECT_EQ(queued[6].bottom, CGameEngine::PIECE_SPECIAL);
    EXPECT_EQ(engine.FallPeriod(), 45);
    // Play on until the last drop has landed: the periods are back and the bomb comes next.
    for (int i = 0; i < 400 && engine.NormalPeriod() != 350; ++i) Advance(50);
    EXPECT_EQ(engine.NormalPeriod(), 350);
    EXPECT_EQ(engine.CurrentPiece().bottom, CGameEngine::PIECE_SPECIAL);
    EXPECT_EQ(engine.CurrentPiece().top, 0);
}

TEST_F(SpellTest, SpecialPieceWithAnEmptyQueueComesRightAfterTheFallingOne) {
    PieceCodes preview = engine.NextPiece();
    Apply(SpellKind::MAXI_BOMB);
    EXPECT_EQ(engine.NextPiece().bottom, CGameEngine::PIECE_SPECIAL);
    EXPECT_EQ(engine.NextPiece().middle, 2);
    auto queued = engine.QueuedPieces();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].bottom, preview.bottom);
    EXPECT_EQ(queued[0].top, preview.top);
}

TEST_F(SpellTest, XtasyTicksTwentyOneTimesThenEnds) {
    sink.Clear();
    Apply(SpellKind::XTASY);
    Advance(10499);
    EXPECT_EQ(sink.OfType(GameEventType::XTASY).size(), 20u);
    Advance(1);
    auto ticks = sink.OfType(GameEventType::XTASY);
    ASSERT_EQ(ticks.size(), 22u);
    EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [](auto& e) { return e.Value() == 0; }),
              21);
    EXPECT_EQ(ticks.back().Value(), 1);
    Advance(5000);
    EXPECT_EQ(sink.OfType(GameEventType::XTASY).size(), 22u);
}

TEST_F(SpellTest, MeteorClearsTheMiddleColumnsAfterItsDelay) {
    for (int x = 1; x <= 5; ++x)
        for (int y = 12; y <= 14; ++y) engine.PlaceBlock(x, y, (x + y) % 2 ? 3 : 6);
    sink.Clear();
    Apply(SpellKind::METEOR);
    Advance(949);
    EXPECT_TRUE(RemovedIds(RemoveReason::CLEARED).empty());
    Advance(1);
    EXPECT_EQ(RemovedIds(RemoveReason::CLEARED).size(), 45u);  // 15 rows of 3 cells
    for (int x = 0; x < TABLE_COLUMNS; ++x)
        EXPECT_EQ(engine.CellColour(0, x, 14) != -1, x == 1 || x == 5) << x;
}

TEST_F(SpellTest, HelpGivesEachUpperBlockOfAPairItsColourBelow) {
    engine.PlaceBlock(0, 13, 2);
    engine.PlaceBlock(0, 14, 5);
    engine.PlaceBlock(1, 13, 4);
    engine.PlaceBlock(1, 14, 12);  // a spell block below: its spell is lost
    engine.PlaceBlock(2, 14, 6);   // nothing above in row 13: unchanged
    sink.Clear();
    Apply(SpellKind::HELP);
    EXPECT_EQ(engine.CellColour(0, 0, 14), 2);
    EXPECT_EQ(engine.CellColour(0, 1, 14), 4);
    EXPECT_EQ(engine.CellColour(0, 2, 14), 6);
    EXPECT_EQ(sink.OfType(GameEventType::BLOCK_RECOLOURED).size(), 2u);
    EXPECT_EQ(engine.Blocks(0)[3].code, 4);
}

TEST_F(SpellTest, TimedScreenEffectsEndOnTheirTimers) {
    sink.Clear();
    Apply(SpellKind::LSD);
    Advance(4000);
    Apply(SpellKind::LSD);  // a second LSD restarts the time: one end, 8 s after it
    Advance(7999);
    EXPECT_EQ(sink.OfType(GameEventType::LSD).size(), 2u);
    Advance(1);
    auto lsd = sink.OfType(GameEventType::LSD);
    ASSERT_EQ(lsd.size(), 3u);
    EXPECT_EQ(lsd[2].Value(), 1);
    EXPECT_EQ(sound.Count(SoundSample::LSD_END), 1);

    Apply(SpellKind::RANDOM_START);  // random start: new pieces in random columns for 15 s
    DropAt(0, 1, 2, 3);
    EXPECT_EQ(sound.Count(SoundSample::RANDOM_COLUMN), 1);
    engine.Pause();  // no landings meanwhile
    Advance(15000);
    engine.Resume();
    DropAt(6, 1, 2, 3);
    EXPECT_EQ(sound.Count(SoundSample::RANDOM_COLUMN), 1);
    EXPECT_EQ(engine.PieceColumn(), 3);

    Apply(SpellKind::CRAZY_BLOCKS);
    Apply(SpellKind::VORTEX);
    auto effects = sink.OfType(GameEventType::SCREEN_EFFECT);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].Value(), 0);
    EXPECT_EQ(effects[1].Value(), 1);
}

TEST_F(SpellTest, RemoveFivePowersAndUnknownKinds) {
    Gain(9, 0);
    Gain(12, 4);
    sink.Clear();
    Apply(SpellKind::REMOVE_POWERS);
    EXPECT_TRUE(engine.SpellPile().empty());
    auto tops = sink.OfType(GameEventType::SPELL_TOP);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0].Spell(), 9);
    EXPECT_EQ(tops[1].Spell(), -1);

    sink.Clear();
    size_t samples = sound.samples.size();
    for (int32_t kind : {0, 6, 28, 666, -1}) Apply(kind);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(sound.samples.size(), samples);
}

}  // namespace
