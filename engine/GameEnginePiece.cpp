// SPDX-License-Identifier: GPL-3.0-or-later
// The falling piece: player actions, the fall tick, landing, the preview and the queue,
// the end of the local game and the periodic speed-up.
#include <cmath>

#include "CGameEngine.h"
#include "GameEvents.h"

namespace {
constexpr int32_t START_COLUMN = 3;
constexpr int32_t NO_TOUCHDOWN = -16;
// Fall periods that only a spell sets: a speed-up leaves the running timer alone then.
constexpr int32_t LUNAR_FALL_PERIOD = 1300;
constexpr int32_t RAIN_FALL_PERIOD = 45;
// Speed-up: every step takes a tenth off, down to these floors.
constexpr int32_t SOLO_NORMAL_FLOOR = 85;
constexpr int32_t NETWORK_NORMAL_FLOOR = 90;
constexpr int32_t FAST_FLOOR = 50;
}  // namespace

void CGameEngine::KeyAction(PlayerAction action, int32_t a, int32_t b) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    switch (static_cast<PlayerAction>(action)) {
        case PlayerAction::TAKE_TABLE:
            SendGameMessage(GameMessageKind::TAKE_TABLE, a);
            break;
        case PlayerAction::RIGHT:
            MovePiece(1);
            break;
        case PlayerAction::LEFT:
            MovePiece(-1);
            break;
        case PlayerAction::FAST_DROP:
            FastDrop(a);
            break;
        case PlayerAction::ROTATE:
            RotatePiece();
            break;
        case PlayerAction::CAST:
            Cast(a, b);
            break;
        default:
            break;
    }
}

bool CGameEngine::PassThroughPiece() const {
    return pieceCodes.bottom == PIECE_SPECIAL && pieceCodes.top == SpecialTop::ACID_RAIN;
}

void CGameEngine::MovePiece(int step) {
    if (!playing) return;
    int32_t column = pieceColumn + step;
    if (column < 0 || column >= TABLE_COLUMNS) return;
    if (PassThroughPiece()) {
        pieceColumn = column;
        Raise(GameEventType::PIECE_MOVED, pieceColumn, pieceRow);
        return;
    }
    // Only the bottom block's neighbour counts: the blocks above it may overlap.
    if (Cell(column, pieceRow) != CELL_EMPTY) return;
    pieceColumn = column;
    Raise(GameEventType::PIECE_MOVED, pieceColumn, pieceRow);
    blocked = false;
    pieceActive = true;
}

void CGameEngine::FastDrop(int32_t a) {
    PlaySample(SoundSample::FAST_DROP_KEY);
    if (a != 0) {
        if (fastDrop) {
            fastDrop = false;
            fallPeriod = normalPeriod;
            rearmFall = true;
        }
    } else if (!fastDrop) {
        fastDrop = true;
        fallPeriod = fastPeriod;
        RestartFallTimer();
    }
}

void CGameEngine::RotatePiece() {
    if (!playing || pieceCodes.bottom == PIECE_SPECIAL || pieceCodes.bottom == PIECE_RAIN) return;
    PlaySample(SoundSample::ROTATION);
    PieceCodes old = pieceCodes;
    pieceCodes = {old.middle, old.top, old.bottom};
    Raise(GameEventType::PIECE_CODES, pieceCodes.bottom, pieceCodes.middle, pieceCodes.top);
}

void CGameEngine::ClearCell(int column, int row) {
    int32_t id = BlockIdAt(column, row);
    Raise(GameEventType::BLOCK_REMOVED, id, ownTable, Code(RemoveReason::CLEARED));
    RemoveBlock(id, ownTable);
}

// Runs on every tick of the game: it must not allocate.
void CGameEngine::FallTick() {
    if (!playing) return;
    if (pieceActive) {
        if (pieceRow >= TABLE_ROWS - 1) {
            blocked = true;
            if (PassThroughPiece()) ClearCell(pieceColumn, pieceRow);
        } else if (PassThroughPiece()) {
            ClearCell(pieceColumn, pieceRow);
            ++pieceRow;
            Raise(GameEventType::PIECE_FELL, fallPeriod);
        } else if (Cell(pieceColumn, pieceRow + 1) == CELL_EMPTY) {
            ++pieceRow;
            Raise(GameEventType::PIECE_FELL, fallPeriod);
        } else {
            blocked = true;
        }
    }
    if (blocked && pieceActive) {
        pieceActive = false;
        fallPeriod = normalPeriod;
        rearmFall = true;
        if (fastDrop || touchdownRow == pieceRow) {
            // Held key, or a second touchdown in the row it already waited in: no new wait.
            LandPiece();
        } else {
            touchdownRow = pieceRow;
            StartTimer(LOCK_DELAY, TIMER_RESOLUTION, false, TimerKind::Lock);
        }
    }
    // A new period takes effect from the next tick. The same period needs no new timer:
    // the running one already fires one period from now.
    if (rearmFall && (fallTimer == NO_TIMER || fallTimerPeriod != fallPeriod)) RestartFallTimer();
}

void CGameEngine::LandPiece() {
    if (!blocked) return;  // moved meanwhile: it falls on
    if (credit >= 600) ChooseSpellPiece();
    removedCount = comboLevel = announcedCombo = 0;
    touchdownRow = NO_TOUCHDOWN;
    if (pieceCodes.bottom == PIECE_SPECIAL || pieceCodes.bottom == PIECE_RAIN) {
        SpecialLanding(pieceColumn, pieceRow, pieceCodes.top);
    } else {
        PlaySample(SoundSample::LANDING);
        PlaceBlock(pieceColumn, pieceRow, pieceCodes.bottom);
        PlaceBlock(pieceColumn, pieceRow - 1, pieceCodes.middle);
        PlaceBlock(pieceColumn, pieceRow - 2, pieceCodes.top);
    }
    Raise(GameEventType::PIECE_LANDED);
    pieceActive = false;
    // A landing in the top three rows ends the game unless it clears a line; then the
    // table is scanned once more right away.
    if (pieceRow <= 2 && !ScanMatches()) {
        LocalGameOver();
        return;
    }
    ScanMatches();
    if (playing) {
        pieceColumn = START_COLUMN;
        if (randomStart) {
            pieceColumn = random.RandRange(0, TABLE_COLUMNS);
            PlaySample(SoundSample::RANDOM_COLUMN);
        }
        pieceCodes = nextCodes;
        pieceRow = 0;
        Raise(GameEventType::NEW_PIECE, pieceColumn, 0, ownTable);
        Raise(GameEventType::PIECE_CODES, pieceCodes.bottom, pieceCodes.middle, pieceCodes.top);
        blocked = false;
        pieceActive = true;
    }
    RefillPreview();
    GravityStep();
}

void CGameEngine::RefillPreview() {
    if (!pieceQueue.empty()) {
        nextCodes = pieceQueue.front();
        pieceQueue.pop_front();
    } else {
        nextCodes.bottom = random.RandRange(0, COLOUR_COUNT);
        nextCodes.middle = random.RandRange(0, COLOUR_COUNT);
        nextCodes.top = random.RandRange(0, COLOUR_COUNT);
    }
    Raise(GameEventType::NEXT_PIECE, nextCodes.bottom, nextCodes.middle, nextCodes.top);
}

void CGameEngine::QueuePiece(int32_t bottom, int32_t middle, int32_t top, bool special) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    PieceCodes piece{bottom, middle, top};
    if (!special) {
        // Rain drops go first so that the rain is not held up by pieces bought earlier.
        if (rainMode) pieceQueue.push_front(piece);
        else pieceQueue.push_back(piece);
        return;
    }
    if (!pieceQueue.empty()) {
        pieceQueue.push_back(piece);
        return;
    }
    // An empty queue: the special piece comes right after the falling one, and the preview
    // it displaces after it (a displaced rain drop is lost).
    if (!rainMode) pieceQueue.push_back(nextCodes);
    nextCodes = piece;
    Raise(GameEventType::NEXT_PIECE, nextCodes.bottom, nextCodes.middle, nextCodes.top);
}

void CGameEngine::LocalGameOver() {
    // The server hears of our end once: a row pushed into a table that is already out (or
    // into several full columns at once) would announce the loss again to everybody.
    bool wasPlaying = playing;
    pieceActive = false;
    playing = false;
    KillGameTimers();
    if (wasPlaying) {
        outOfRound = true;
        SendGameMessage(GameMessageKind::OUT);
    }
    blocked = true;
}

void CGameEngine::SpeedUp() {
    baseNormalPeriod = static_cast<int32_t>(std::trunc(baseNormalPeriod - baseNormalPeriod * 0.1));
    baseFastPeriod = static_cast<int32_t>(std::trunc(baseFastPeriod - baseFastPeriod * 0.1));
    int32_t normalFloor = solo ? SOLO_NORMAL_FLOOR : NETWORK_NORMAL_FLOOR;
    if (baseNormalPeriod < normalFloor) baseNormalPeriod = normalFloor;
    if (baseFastPeriod < FAST_FLOOR) baseFastPeriod = FAST_FLOOR;
    normalPeriod = baseNormalPeriod;
    fastPeriod = baseFastPeriod;
    // A gravity spell or rain holds the fall timer: it takes the new period when it ends.
    bool spellHoldsFall = fallPeriod == LUNAR_FALL_PERIOD || fallPeriod == RAIN_FALL_PERIOD;
    fallPeriod = normalPeriod;
    if (!spellHoldsFall) RestartFallTimer();
}

void CGameEngine::Pause() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    KillTimer(fallTimer);
    paused = true;
}

void CGameEngine::Resume() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (!paused) return;
    paused = false;
    StartFallTimer();
}

void CGameEngine::SetFirstPiece(int32_t bottom, int32_t middle, int32_t top, int32_t table) {
    if (!playing || table != ownTable || !HasTable()) return;
    pieceColumn = START_COLUMN;
    pieceRow = 0;
    pieceCodes = {bottom, middle, top};
    Raise(GameEventType::NEW_PIECE, START_COLUMN, 0, ownTable);
    Raise(GameEventType::PIECE_CODES, bottom, middle, top);
    blocked = false;
    pieceActive = true;
}
