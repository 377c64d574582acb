/*
 * Builds the elements of the game screen, steps them each frame and resets them between rounds and
 * games. BuildGameScreen hands each new element to the draw list, which owns it, and keeps plain
 * pointers that ReleaseScreen drops again, so the methods test them before use. The effects object
 * is shared with the elements, the falling piece and the signs: a view effect or table number set
 * here is seen by all of them. In each frame AdvanceFrame steps everything and brings the overlays
 * to the top, and Moving then tells whether the picture changes by itself.
 */
#include "CGameScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "CBlockSprite.h"
#include "CButtonElement.h"
#include "CCounterElement.h"
#include "CEventQueue.h"
#include "CGameEngine.h"
#include "CInputLine.h"
#include "CMessageZone.h"
#include "CParticleSprite.h"
#include "CSkin.h"
#include "CSpellPile.h"
#include "CStatusBar.h"
#include "CTableOverlay.h"
#include "CTextElement.h"
#include "FallbackText.h"
#include "SpellCatalogue.h"
#include "IGameScreenHost.h"
#include "IModeCommands.h"
#include "ISoundSink.h"

// The elements, names, piece and signs are handed references to members declared before them, so
// the declaration order in the class must stay as it is.
CGameScreen::CGameScreen(CSkin& skin, CScreenLists& lists, CRandom& random, CEventQueue& queue,
                         IGameScreenHost& host, IModeCommands& modes)
    : skin(skin),
      lists(lists),
      queue(queue),
      host(host),
      modes(modes),
      quitWait([](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      elements(skin, lists, random, effects),
      names(skin, elements),
      piece(skin, elements, lists, effects),
      signs(skin, effects) {}

CGameScreen::~CGameScreen() = default;

void CGameScreen::BuildGameScreen() {
    elements.BuildElements();
    piece.Build();
    auto newPile = MakeElement<CSpellPile>(elements);
    newPile->SetVisible(true);
    pile = AddToDrawList(lists, std::move(newPile), true);
    auto newOverlay = MakeElement<CTableOverlay>();
    newOverlay->SetVisible(true);
    newOverlay->SetIndicatorsAlongBottom(true);  // the top rows are where the next piece comes in
    overlay = AddToDrawList(lists, std::move(newOverlay), true);
    signs.SetOverlay(overlay);
    auto newMark = MakeElement<CTableOverlay>();
    newMark->SetVisible(true);
    winnerMark = AddToDrawList(lists, std::move(newMark), true);
    auto newStatus = MakeElement<CStatusBar>();
    newStatus->SetVisible(true);
    newStatus->SetScreen(skin.general.screenx, skin.general.screeny);
    statusBar = AddToDrawList(lists, std::move(newStatus), true);
}

void CGameScreen::ReleaseScreen() {
    // The elements die with the lists, so every pointer to them, including the one the signs hold,
    // has to be dropped here.
    lists.ReleaseAll();
    elements.ForgetElements();
    piece.Release();
    pile = nullptr;
    overlay = nullptr;
    signs.SetOverlay(nullptr);
    winnerMark = nullptr;
    statusBar = nullptr;
    winnerTable = -1;
    names.SetLabelsMaintained(false);
}

void CGameScreen::EndOfBatch() { names.EndOfBatch(); }

void CGameScreen::AdvanceFrame(double seconds) {
    // Roster changes are settled before the elements step, so the frame drawn next shows the
    // current names.
    EndOfBatch();
    // The clock moves first, so whatever reads it during the update sees this frame's time.
    effects.animClock += seconds;
    UpdateDrawList(lists, seconds);
    signs.UpdateIndicators();
    // Over everything on the table, the blocks that came since included.
    if (overlay && (overlay->BannerShown() || !overlay->Indicators().empty()))
        MoveToDrawListTail(lists, overlay);
    // The element moved last is drawn last: the winner mark goes over the overlay, and the status
    // line over both.
    if (winnerMark && !winnerMark->Indicators().empty()) MoveToDrawListTail(lists, winnerMark);
    if (statusBar && !statusBar->Text().empty()) MoveToDrawListTail(lists, statusBar);
}

void CGameScreen::ShowStatus(const std::string& text) {
    if (statusBar) statusBar->SetText(text);
}

namespace {
bool BlockMoves(const CBlockSprite& b) {
    // A drop moves the block (and may show it) whether or not it is visible yet.
    if (b.Motion() == CBlockSprite::MOTION_DROP) return true;
    // A pulse on a hidden block changes nothing on the screen.
    return b.IsVisible() && b.PulseKind() != CBlockSprite::PULSE_NONE;
}
}  // namespace

// Not a plain query: it takes the signs' change and records the caret's phase, so a second call in
// the same frame can give a different answer. Both are done before the early return, even when a
// view effect has already settled the result.
bool CGameScreen::Moving() {
    bool moving = effects.jitter.active || effects.vortex.active;
    if (signs.TakeChanged()) moving = true;
    if (CInputLine* line = elements.ChatLine()) {
        const bool phase = line->CursorPhase();
        // Only a change of phase counts: a visible caret going from off to on reports motion once,
        // then nothing until it goes off. The phase of a hidden line is still recorded.
        if (phase != caretShown && line->IsVisible()) moving = true;
        caretShown = phase;
    }
    if (moving) return true;
    // The walk cannot be broken off, so once one element moves the rest return at once.
    lists.drawList.ForEach([&moving](CScreenElement* e) {
        if (moving) return;
        if (const auto* block = dynamic_cast<const CBlockSprite*>(e)) {
            moving = BlockMoves(*block);
        } else if (dynamic_cast<const CParticleSprite*>(e)) {
            moving = true;
        } else if (const auto* counter = dynamic_cast<const CCounterElement*>(e)) {
            // A counter showing 120 on its way to 150 needs frames; at 150 it is still.
            moving = counter->IsVisible() && counter->Shown() != counter->Target();
        } else if (const auto* spells = dynamic_cast<const CSpellPile*>(e)) {
            // The pile's blocks follow the same rule as those on the tables, but count only while
            // the pile itself is visible.
            if (!spells->IsVisible()) return;
            for (size_t i = 0; i < spells->Size() && !moving; ++i)
                if (const CBlockSprite* b = spells->At(i)) moving = BlockMoves(*b);
        }
    });
    return moving;
}

void CGameScreen::SetCounters(int32_t score, int32_t credit, int creditColour) {
    // Kept even when the skin has no score counter, because the game-over banner prints it.
    shownScore = score;
    // Running up to a place in a replay, the counters are where they stood there.
    auto set = [this](CCounterElement* c, int32_t value) {
        if (!runningUp) c->SetTarget(static_cast<uint32_t>(value));
        else c->Reset(static_cast<uint32_t>(value));
    };
    if (CCounterElement* c = elements.ScoreCounter()) set(c, score);
    if (CCounterElement* c = elements.CreditCounter()) {
        // The colour first: the digits are drawn in it when they are set at once.
        const int index = creditColour < 1 ? 0 : (creditColour > 4 ? 3 : creditColour - 1);
        // Colours 1 to 4 pick entries 0 to 3, and values outside are clamped: 0 gives entry 0, 7
        // gives entry 3.
        c->Text().SetColour(static_cast<int32_t>(skin.credit.color[index]));
        set(c, credit);
    }
}

void CGameScreen::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    if (table < 0 || table >= CSkinElements::TABLES) return;
    elements.RemoveTableSprites(table);
    for (int column = 0; column < CSkinElements::COLUMNS; ++column)
        for (int row = 0; row < CSkinElements::ROWS; ++row) {
            // Cells are stored column by column, so column 2, row 3 is at 2 * ROWS + 3; 0xFF is an
            // empty cell.
            const uint8_t cell = cells[column * CSkinElements::ROWS + row];
            if (cell != 0xFF) elements.AddBlockSprite(column, row, cell, table, 0);
        }
}

void CGameScreen::BeginGameScreen() {
    effects.singleColour.active = false;
    effects.gameRunning = true;
    // While this is set ShowPaused does nothing, so a new round has to clear it.
    gameOverShown = false;
    signs.Clear();
    roundPlace = roundPlayers = 0;
    winnerTable = -1;
    if (overlay) overlay->HideBanner();
    if (winnerMark) winnerMark->SetIndicators({});
    PlaceOverlay();
    elements.RemoveAllBlockSprites();
    if (host.MusicOn()) {
        Mode(ModeCommandId::MUSIC_ON);
    } else {
        Mode(ModeCommandId::MUSIC_OFF);
        PlaySample(SoundSample::START_WITHOUT_MUSIC);
    }
    // A hosted game cannot be launched twice.
    if (host.LaunchStartsRounds()) SetLaunchButton(CButtonElement::DISABLED);
}

// Blocks and banners stay in view; the shaking and turning stop, or Moving would go on asking for
// frames.
void CGameScreen::EndGameScreen() {
    effects.gameRunning = false;
    effects.jitter.Stop();
    effects.vortex.Stop();
}

// The tables are laid out first because the overlay and the winner mark take their rectangles from
// the slots. The raising order then puts the overlay above the piece and the winner mark above the
// overlay.
void CGameScreen::LayoutGameScreen() {
    elements.LayoutTables(host.TableCount());
    PlaceOverlay();
    piece.RaiseToTop();
    if (overlay) MoveToDrawListTail(lists, overlay);
    PlaceWinnerMark();
    if (winnerMark) MoveToDrawListTail(lists, winnerMark);
    names.SetLabelsMaintained(true);
}

void CGameScreen::ClearBlockSprites() {
    elements.RemoveAllBlockSprites();
    names.SetLabelsMaintained(false);
    if (engine) engine->ClearTables();
    // There are decorations to remove only once the tables have been laid out.
    if (elements.LaidOut()) elements.RemoveTableDecorations();
    piece.HideNext();
    piece.Hide();
    gameOverShown = false;
    signs.Clear();
    // The panels of the game that ended: its pile, the spell it held, its counters.
    if (pile) pile->Clear();
    elements.ShowSpellName(-1);
    if (CCounterElement* c = elements.ScoreCounter()) c->Reset();
    if (CCounterElement* c = elements.CreditCounter()) {
        c->Text().SetColour(static_cast<int32_t>(skin.credit.color[0]));
        c->Reset();
    }
    // With -1 the game-over banner leaves out its score line.
    shownScore = -1;
    roundPlace = roundPlayers = 0;
    winnerTable = -1;
    effects.localTable = -1;
    if (winnerMark) winnerMark->SetIndicators({});
    if (overlay) {
        overlay->HideBanner();
        overlay->SetIndicators({});
    }
}

namespace {
// A table's rectangle on the screen: its slot in the current layout, its size set's grid.
GfxRect TableRect(const CSkin& skin, const CSkinElements& elements, int32_t table) {
    // A negative table, as when our own is not known, falls back to slot 0.
    const int32_t slot = table >= 0 ? elements.TableToSlot(table) : 0;
    const SkinSizeSet& set = skin.SizeSet(elements.SlotSizeSet(slot));
    const SkinSlot& origin = elements.SlotOrigin(slot);
    // With an origin x of 100, a startx of 10 and a spacing of 20, the left edge is 110 and the
    // right edge 110 + COLUMNS * 20.
    const int32_t left = origin.x + set.startx, top = origin.y + set.starty;
    return GfxRect{left, top, left + CSkinElements::COLUMNS * set.xspaccing,
                   top + CSkinElements::ROWS * set.yspaccing};
}
}  // namespace

void CGameScreen::ClearAll() {
    ClearBlockSprites();
    names.Clear();
    if (CMessageZone* chat = elements.ChatZone()) chat->Empty();
}

void CGameScreen::PlaceOverlay() {
    // Worked out anew before each banner, since our table or the layout may have changed since the
    // last one.
    if (overlay) overlay->SetTable(TableRect(skin, elements, effects.localTable));
}

void CGameScreen::PlaceWinnerMark() {
    if (!winnerMark) return;
    // Along the table's top, where our own banner in the middle leaves it alone.
    if (winnerTable < 0 || winnerTable >= elements.TableCount()) {
        // Only the mark is hidden: winnerTable keeps its value, so a later layout that includes
        // that table shows the mark again.
        winnerMark->SetIndicators({});
        return;
    }
    winnerMark->SetTable(TableRect(skin, elements, winnerTable));
    winnerMark->SetIndicators({WINNER_MARK});
}

void CGameScreen::ShowPaused(bool on) {
    // Both banners share one overlay, so without this test ending a pause would wipe out the
    // game-over text.
    if (!overlay || gameOverShown) return;
    if (on) {
        PlaceOverlay();
        overlay->ShowBanner({"Paused"});
    } else {
        overlay->HideBanner();
    }
}

// The place comes from roundPlace and roundPlayers, which must be set before this call. A lost
// round with place 2 of 4 and score 1500 reads "Game Over", "2nd of 4", "Score 1500"; a win shows
// "You win !" instead of the place.
void CGameScreen::ShowGameOver(bool won) {
    if (!overlay) return;
    PlaceOverlay();
    std::vector<std::string> lines{"Game Over"};
    if (won) lines.push_back("You win !");
    else if (roundPlace > 1 && roundPlayers > 1) lines.push_back(PlaceText(roundPlace, roundPlayers));
    // The score the counter was given: in a replay it is the recorded one, not the engine's;
    // another table's view of a replay may know none.
    if (shownScore >= 0) lines.push_back("Score " + std::to_string(shownScore));
    if (host.KeepsHighScores()) lines.push_back("Enter: play again");
    overlay->ShowBanner(lines);
    // Set only once the banner is up: without an overlay the method has returned and the flag is
    // unchanged.
    gameOverShown = true;
    signs.Clear();
}

int CGameScreen::PostLocalEvent(int32_t type, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                int32_t a5) {
    queue.PostLocal(MakeGameEvent(type, a1, a2, a3, a4, a5));
    return 0;
}

void CGameScreen::SetLaunchButton(int state) {
    if (CButtonElement* b = elements.LaunchButton()) b->SetState(state);
}

void CGameScreen::PlaySample(int number) {
    // Otherwise a jump within a replay would set off the samples of everything it passes.
    if (sound && !runningUp) sound->Play(ISoundSink::PLAY_SAMPLE, number);
}

void CGameScreen::Mode(ModeCommandId command) {
    modes.ModeCommand(command);
}
