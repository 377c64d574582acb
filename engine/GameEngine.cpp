/*
 * Sets the engine up and takes it down, turns timer callbacks into game steps, and hands the
 * results to the event sink, the sound sink and the watchers. A callback enters through
 * TimerEntry, which takes the engine lock, and OnTimer picks the step; the step reports back
 * through Raise and UpdateCounters. The read-only views take the same lock. It is recursive
 * because a step can reach a method that locks again: a landing that buys a spell piece ends in
 * QueuePiece. Timers start through timerGroup, so closing that group ends them together.
 */
#include <algorithm>
#include <utility>

#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"

CGameEngine::CGameEngine(ITimerService& timers_, CRandom& random_, IEventSink& events_,
                         ISoundSink& sound_, ISettings* settings_)
    : timers(timers_),
      random(random_),
      events(events_),
      sound(sound_),
      settings(settings_),
      timerGroup(timers_) {
    board.fill(CELL_EMPTY);
    blockIds.fill(-1);
    // MarkCell refuses an id it already holds, so the room set aside here spares a scan from
    // allocating.
    markedBlocks.reserve(TABLE_CELLS);
    spellPile.reserve(32);
    playerName = settings ? settings->GetString("Player Name", "TestPlayer") : "TestPlayer";
    if (settings) {
        const int32_t players = settings->GetInt(MAX_PLAYERS_LISTED_KEY, static_cast<int32_t>(hostLimits.maxPlayers));
        // Zero or a negative setting keeps the built-in limit; cast to size_t, -1 would become a
        // huge one.
        if (players > 0) hostLimits.maxPlayers = static_cast<size_t>(players);
        const int32_t spells = settings->GetInt(MAX_SPELLS_PER_SECOND_KEY, hostLimits.spellsPerSecond);
        if (spells > 0) hostLimits.spellsPerSecond = spells;
    }
}

CGameEngine::~CGameEngine() {
    // Before the engine lock: a callback running now may be waiting for it. Afterwards none
    // of our timers (one-shot ones such as gravity steps and blasts included) calls again.
    timerGroup.Close();
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    KillGameTimers();
    KillTimer(gravityEndTimer);
    KillTimer(lsdEndTimer);
    KillTimer(randomStartEndTimer);
    ClearTables();
}

void CGameEngine::TimerEntry(TimerKind kind, TimerId id, intptr_t user) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    OnTimer(kind, id, user);
}

void CGameEngine::OnTimer(TimerKind kind, TimerId id, intptr_t user) {
    switch (kind) {
    case TimerKind::Fall:
        // A callback may have waited for the lock while its timer was killed or replaced. Its id
        // then no longer matches, and the tick is dropped.
        if (id == fallTimer) FallTick();
        break;
    case TimerKind::Lock:
        // A stopped game keeps its last piece where it was: nothing lands after the end.
        if (playing) LandPiece();
        break;
    case TimerKind::Gravity:
        // 1 means the last step moved a block, so step again; 0 means the blocks have settled, so
        // look for lines. Lines found are removed and start another step, and the chain ends with
        // a scan that finds none.
        if (user != 0) GravityStep();
        else ScanMatches();
        break;
    case TimerKind::Snapshot:
        if (id == snapshotTimer) SendSnapshot();
        break;
    case TimerKind::SpeedUp:
        if (id == speedUpTimer) SpeedUp();
        break;
    case TimerKind::Effect:
        // EffectTimer compares the id itself for effects that keep a handle; meteor strikes and
        // Xtasy ticks keep none.
        EffectTimer(id, static_cast<int32_t>(user));
        break;
    case TimerKind::Blast:
        BlastCell(static_cast<int32_t>(user));
        break;
    case TimerKind::NoTable:
        Raise(GameEventType::CONNECTION_OVER);
        break;
    }
}

TimerId CGameEngine::StartTimer(uint32_t delayMs, uint32_t resolutionMs, bool periodic,
                                TimerKind kind, intptr_t user) {
    // Two words of capture: small enough for std::function to keep without allocating.
    return timerGroup.Start(
        delayMs, resolutionMs, periodic,
        [this, kind](TimerId id, intptr_t u) { TimerEntry(kind, id, u); }, user);
}

void CGameEngine::KillTimer(TimerId& id) {
    if (id != NO_TIMER)
        timerGroup.Kill(id);
    // Cleared through the reference, so a callback already on its way fails its id check and a
    // second kill does nothing.
    id = NO_TIMER;
}

void CGameEngine::StartFallTimer() {
    KillTimer(fallTimer);
    // fallPeriod can change before the timer does; FallTick compares the two to see whether a
    // restart is needed.
    fallTimerPeriod = fallPeriod;
    fallTimer = StartTimer(static_cast<uint32_t>(fallPeriod), TIMER_RESOLUTION, true,
                           TimerKind::Fall);
}

void CGameEngine::RestartFallTimer() {
    // While the menu holds a paused game the fall stays stopped; Resume starts it again
    // with whatever period is due by then.
    if (paused) {
        KillTimer(fallTimer);
        return;
    }
    StartFallTimer();
}

// The end timers of gravity, LSD and random start are not among these, so LocalGameOver leaves
// them running.
void CGameEngine::KillGameTimers() {
    KillTimer(fallTimer);
    KillTimer(snapshotTimer);
    KillTimer(speedUpTimer);
}

void CGameEngine::Raise(GameEventType type, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                        int32_t a5) {
    const GameEventRecord e = MakeGameEvent(Code(type), a1, a2, a3, a4, a5);
    events.RaiseEvent(e);
    TellWatchersEvent(e);
}

void CGameEngine::RaiseCast(int32_t kind, int32_t target, int32_t caster) {
    GameEventRecord r = MakeGameEvent(Code(GameEventType::SPELL_CAST), kind, target, caster);
    // The remainder is 0 to 2147483646, so the stamp is 1 to 2147483647: it fits an int32_t and is
    // never 0. A clock at 2147483647 gives 1 again.
    r.HeardAtMs() = static_cast<int32_t>(timers.NowMs() % 0x7FFFFFFF) + 1;
    // Goes straight to the sink: unlike Raise, this does not pass the event to TellWatchersEvent.
    events.RaiseEvent(r);
}

void CGameEngine::RaiseText(TextEventKind kind, const std::string& text, int32_t a, int32_t b) {
    TextEventRecord record;
    record.kind = Code(kind);
    record.a = a;
    record.b = b;
    record.text = text;
    events.RaiseTextEvent(record);
}

void CGameEngine::PlaySample(int number) { sound.Play(ISoundSink::PLAY_SAMPLE, number); }

void CGameEngine::UpdateCounters() {
    // Tier 0, too little credit to buy a piece, gives colour 1, which is also what a fresh watched
    // table starts with.
    const int colour = 1 + CreditTier(credit);
    events.SetCounters(score, credit, colour);
    TellWatchersCounters(colour);
}

// Read-only views.

int32_t CGameEngine::Score() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return score;
}

int32_t CGameEngine::Credit() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return credit;
}

int32_t CGameEngine::OwnTable() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return ownTable;
}

bool CGameEngine::Playing() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return playing;
}

std::vector<int32_t> CGameEngine::SpellPile() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    // Returns a copy, so the caller can walk it after the lock is released.
    return spellPile;
}

int CGameEngine::CellColour(int table, int column, int row) const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    // Checked before CellIndex because the board is one flat array: a column out of range could
    // otherwise read a cell of another row.
    if (table < 0 || table >= TABLE_COUNT || column < 0 || column >= TABLE_COLUMNS || row < 0 ||
        row >= TABLE_ROWS)
        return -1;
    return board[CellIndex(column, row, table)];
}

std::string CGameEngine::PlayerName() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return playerName;
}

int32_t CGameEngine::PieceColumn() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return pieceColumn;
}

// The row of the bottom block. The middle and top blocks lie one and two rows above it, so a new
// piece at row 0 has them at -1 and -2.
int32_t CGameEngine::PieceRow() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return pieceRow;
}

PieceCodes CGameEngine::CurrentPiece() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return pieceCodes;
}

PieceCodes CGameEngine::NextPiece() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return nextCodes;
}

std::vector<PieceCodes> CGameEngine::QueuedPieces() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    // Front first, the order in which RefillPreview takes them; the piece in the preview has
    // already left the queue.
    return {pieceQueue.begin(), pieceQueue.end()};
}

bool CGameEngine::PieceActive() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return pieceActive;
}

// The period wanted now, which the timer may not have yet: when a fast drop ends, this is
// normalPeriod at once, but the timer changes at the next tick.
int32_t CGameEngine::FallPeriod() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return fallPeriod;
}

int32_t CGameEngine::NormalPeriod() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return normalPeriod;
}

int32_t CGameEngine::FastPeriod() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return fastPeriod;
}

int32_t CGameEngine::OwnPlayerId() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return ownPlayerId;
}

int32_t CGameEngine::SeatAt(int table) const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return table >= 0 && table < TABLE_COUNT ? players[table] : 0;
}

std::vector<BlockRecord> CGameEngine::Blocks(int table) const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (table < 0 || table >= TABLE_COUNT) return {};
    // Copied while the lock is held, so a block removed later stays in the caller's list.
    return blockLists[table];
}
