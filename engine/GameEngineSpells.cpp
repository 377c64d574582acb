// SPDX-License-Identifier: GPL-3.0-or-later
// The spell pile, casting, and what each spell does when it reaches our own table.
#include <algorithm>

#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"

namespace {
// Gravity spells: fall periods (how long they hold is the spell catalogue's).
constexpr int32_t LUNAR_NORMAL = 1300;
constexpr int32_t LUNAR_FAST = 45;
constexpr int32_t MARS_NORMAL = 45;
constexpr int32_t MARS_FAST = 45;
constexpr int32_t RAIN_PERIOD = 45;  // rain drops fall this fast, whatever the key says
constexpr int RAIN_DROPS_QUEUED = 6;  // after the one shown at once: seven drops in all
constexpr uint32_t METEOR_DELAY = 950;
constexpr int POWERS_REMOVED = 5;
constexpr int ROWS_OF_FOUR = 4;
// Blocks pushed out of a full column stay under the block moved onto their cell in row 0;
// this many are kept per column, the older ones are let go.
constexpr int MAX_HIDDEN_TOP_BLOCKS = 2;
// Special pieces: bottom 666, then the picture (sp0..sp3) and the landing.
constexpr PieceCodes SMALL_BOMB_PIECE{CGameEngine::PIECE_SPECIAL, 0, SpecialTop::SMALL_BOMB};
constexpr PieceCodes COLOUR_REMOVER_PIECE{CGameEngine::PIECE_SPECIAL, 1,
                                          SpecialTop::COLOUR_REMOVER};
constexpr PieceCodes MAXI_BOMB_PIECE{CGameEngine::PIECE_SPECIAL, 2, SpecialTop::MAXI_BOMB};
constexpr PieceCodes ACID_RAIN_PIECE{CGameEngine::PIECE_SPECIAL, 3, SpecialTop::ACID_RAIN};
}  // namespace

int32_t CGameEngine::TakeTopSpell() {
    if (spellPile.empty()) return -1;
    int32_t kind = spellPile.back();
    spellPile.pop_back();
    return kind;
}

int32_t CGameEngine::TopSpell() const { return spellPile.empty() ? -1 : spellPile.back(); }

int32_t CGameEngine::IsTopSpellDefensive() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (spellPile.empty()) return -1;
    const SpellInfo* info = FindSpell(spellPile.back());
    return info && info->offensive ? 0 : 1;
}

void CGameEngine::Cast(int32_t target, int32_t defensive) {
    if (!playing) return;
    int32_t kind = TakeTopSpell();
    int32_t next = TopSpell();
    if (kind == -1) return;
    // The server's choice follows the spell really cast: a spell gained or lost since the
    // pile was read would otherwise go the wrong way (an attack on ourselves).
    if (target == TARGET_AUTO) {
        const SpellInfo* info = FindSpell(kind);
        defensive = info && info->offensive ? 0 : 1;
    }
    CastSpell(kind, target, defensive);
    Raise(GameEventType::SPELL_TOP, next);
}

void CGameEngine::CastSpell(int32_t kind, int32_t target, int32_t defensive) {
    SendGameMessage(GameMessageKind::CAST, kind, target, defensive);
}

void CGameEngine::ApplySpell(int32_t kind) {
    // The player is told what hit them and for how long.
    if (IsSpellKind(kind))
        Raise(GameEventType::SPELL_ON_US, kind, static_cast<int32_t>(FindSpell(kind)->durationMs));
    // A spell reaches us whether or not our game still runs.
    if (!IsSpellKind(kind))
        return;
    switch (static_cast<SpellKind>(kind)) {
        case SpellKind::ADD_ROW:
            PlaySample(SoundSample::ADD_ROW);
            AddRow();
            break;
        case SpellKind::REMOVE_ROW:
            PlaySample(SoundSample::REMOVE_ROW);
            RemoveRow();
            break;
        case SpellKind::SMALL_BOMB:
            QueuePiece(SMALL_BOMB_PIECE.bottom, SMALL_BOMB_PIECE.middle, SMALL_BOMB_PIECE.top,
                       true);
            break;
        case SpellKind::MIRROR:
            PlaySample(SoundSample::MIRROR);
            MirrorTable();
            break;
        case SpellKind::MILK_SHAKE:
            PlaySample(SoundSample::MILK_SHAKE);
            ShakeColours();
            break;
        case SpellKind::LUNAR_GRAVITY:
            PlaySample(SoundSample::LUNAR_GRAVITY);
            GravitySpell(LUNAR_NORMAL, LUNAR_FAST, LUNAR_GRAVITY_MS, GameEventType::LUNAR_GRAVITY);
            break;
        case SpellKind::MARS_GRAVITY:
            PlaySample(SoundSample::MARS_GRAVITY);
            GravitySpell(MARS_NORMAL, MARS_FAST, MARS_GRAVITY_MS, GameEventType::MARS_GRAVITY);
            break;
        case SpellKind::LSD:  // the screen swaps the keys until the end event
            PlaySample(SoundSample::LSD);
            KillTimer(lsdEndTimer);
            Raise(GameEventType::LSD, 0);
            lsdEndTimer =
                StartTimer(LSD_MS, TIMER_RESOLUTION, false, TimerKind::Effect, EFFECT_LSD_END);
            break;
        case SpellKind::REMOVE_POWERS:
            PlaySample(SoundSample::REMOVE_POWERS);
            for (int i = 0; i < POWERS_REMOVED; ++i)
                if (TakeTopSpell() != -1)
                    Raise(GameEventType::SPELL_TOP, TopSpell());
            break;
        case SpellKind::RAIN:
            PlaySample(SoundSample::RAIN);
            StartRain();
            break;
        case SpellKind::COLOUR_REMOVER:
            QueuePiece(COLOUR_REMOVER_PIECE.bottom, COLOUR_REMOVER_PIECE.middle,
                       COLOUR_REMOVER_PIECE.top, true);
            break;
        case SpellKind::MAXI_BOMB:
            QueuePiece(MAXI_BOMB_PIECE.bottom, MAXI_BOMB_PIECE.middle, MAXI_BOMB_PIECE.top, true);
            break;
        case SpellKind::ACID_RAIN:
            QueuePiece(ACID_RAIN_PIECE.bottom, ACID_RAIN_PIECE.middle, ACID_RAIN_PIECE.top, true);
            break;
        case SpellKind::RANDOM_START:
            KillTimer(randomStartEndTimer);
            randomStartEndTimer = StartTimer(RANDOM_START_MS, TIMER_RESOLUTION, false,
                                             TimerKind::Effect, EFFECT_RANDOM_START_END);
            randomStart = true;
            break;
        case SpellKind::CRAZY_BLOCKS:
            PlaySample(SoundSample::CRAZY_BLOCKS);
            Raise(GameEventType::SCREEN_EFFECT, Code(ScreenEffect::CRAZY_BLOCKS));
            break;
        case SpellKind::ADD_FOUR_ROWS:
            PlaySample(SoundSample::ADD_FOUR_ROWS);
            for (int i = 0; i < ROWS_OF_FOUR; ++i) AddRow();
            break;
        case SpellKind::REMOVE_FOUR_ROWS:
            PlaySample(SoundSample::REMOVE_FOUR_ROWS);
            for (int i = 0; i < ROWS_OF_FOUR; ++i) RemoveRow();
            break;
        case SpellKind::HELP:
            MakePairs();
            break;
        case SpellKind::VORTEX:
            Raise(GameEventType::SCREEN_EFFECT, Code(ScreenEffect::VORTEX));
            PlaySample(SoundSample::VORTEX);
            break;
        case SpellKind::XTASY:
            PlaySample(SoundSample::XTASY);
            xtasyTicks = XTASY_TICKS;
            StartTimer(XTASY_TICK_MS, TIMER_RESOLUTION, false, TimerKind::Effect,
                       EFFECT_XTASY_TICK);
            break;
        case SpellKind::METEOR:
            PlaySample(SoundSample::METEOR);
            StartTimer(METEOR_DELAY, TIMER_RESOLUTION, false, TimerKind::Effect, EFFECT_METEOR);
            break;
    }
}

void CGameEngine::AddRow() {
    if (!HasTable()) return;
    for (int x = 0; x < TABLE_COLUMNS; ++x) {
        // A full column ends the game, and the row is pushed in all the same.
        if (Cell(x, 0) != CELL_EMPTY) LocalGameOver();
        for (int y = 1; y < TABLE_ROWS; ++y) ShiftBlock(BlockIdAt(x, y), x, y - 1);
        int8_t above = Cell(x, TABLE_ROWS - 2);
        int32_t colour = random.RandRange(0, COLOUR_COUNT);
        while (colour == above) colour = random.RandRange(0, COLOUR_COUNT);
        PlaceBlock(x, TABLE_ROWS - 1, colour);
    }
    // Rows pushed into a lost table keep piling hidden blocks onto row 0, and every later
    // row has to move past all of them: a stream of rows from another player would slow our
    // table down without end. The oldest hidden ones go, silently on screen (as shaken
    // blocks leave it).
    std::vector<BlockRecord>& blocks = blockLists[ownTable];
    int surplus[TABLE_COLUMNS] = {};
    for (const BlockRecord& record : blocks)
        if (record.row == 0 && record.column >= 0 && record.column < TABLE_COLUMNS)
            ++surplus[record.column];
    for (int& count : surplus) count = std::max(0, count - 1 - MAX_HIDDEN_TOP_BLOCKS);
    for (auto it = blocks.begin(); it != blocks.end();) {
        if (it->row == 0 && it->column >= 0 && it->column < TABLE_COLUMNS &&
            surplus[it->column] > 0) {
            --surplus[it->column];
            Raise(GameEventType::BLOCK_REMOVED, it->id, ownTable, Code(RemoveReason::SHAKE));
            it = blocks.erase(it);
        } else {
            ++it;
        }
    }
    RebuildTable(ownTable);
    GravityStep();
}

void CGameEngine::RemoveRow() {
    if (!HasTable()) return;
    for (int x = 0; x < TABLE_COLUMNS; ++x) ClearCell(x, TABLE_ROWS - 1);
    RebuildTable(ownTable);
    GravityStep();
}

void CGameEngine::MirrorTable() {
    if (!HasTable()) return;
    for (BlockRecord& record : blockLists[ownTable]) {
        Raise(GameEventType::BLOCK_REMOVED, record.id, ownTable, Code(RemoveReason::MIRROR));
        record.column = TABLE_COLUMNS - 1 - record.column;
        Raise(GameEventType::BLOCK_ADDED, record.column, record.row, record.code, ownTable,
              record.id);
    }
    RebuildTable(ownTable);
}

void CGameEngine::ShakeColours() {
    if (!HasTable()) return;
    // Spell blocks become the next plain colour up: their spells are lost.
    for (BlockRecord& record : blockLists[ownTable]) {
        Raise(GameEventType::BLOCK_REMOVED, record.id, ownTable, Code(RemoveReason::SHAKE));
        record.code = static_cast<int8_t>((record.code + 1) % COLOUR_COUNT);
        Raise(GameEventType::BLOCK_ADDED, record.column, record.row, record.code, ownTable,
              record.id);
    }
    RebuildTable(ownTable);
}

void CGameEngine::GravitySpell(int32_t normal, int32_t fast, uint32_t duration,
                               GameEventType event) {
    // A second gravity spell cancels the end of the first and runs its own time.
    KillTimer(gravityEndTimer);
    normalPeriod = normal;
    fastPeriod = fast;
    Raise(event);
    fallPeriod = normalPeriod;
    RestartFallTimer();
    gravityEndTimer =
        StartTimer(duration, TIMER_RESOLUTION, false, TimerKind::Effect, EFFECT_GRAVITY_END);
}

void CGameEngine::StartRain() {
    pieceQueue.clear();
    nextCodes = {PIECE_RAIN, random.RandRange(0, COLOUR_COUNT), SpecialTop::RAIN_DROP};
    Raise(GameEventType::NEXT_PIECE, nextCodes.bottom, nextCodes.middle, nextCodes.top);
    rainMode = true;
    // Queued at the front while it rains: the last drop queued first is served last.
    QueuePiece(PIECE_RAIN, random.RandRange(0, COLOUR_COUNT), SpecialTop::LAST_RAIN_DROP, false);
    for (int i = 1; i < RAIN_DROPS_QUEUED; ++i)
        QueuePiece(PIECE_RAIN, random.RandRange(0, COLOUR_COUNT), SpecialTop::RAIN_DROP, false);
    KillTimer(gravityEndTimer);
    normalPeriod = fastPeriod = fallPeriod = RAIN_PERIOD;
    RestartFallTimer();
}

void CGameEngine::MakePairs() {
    if (!HasTable()) return;
    // Each upper block of the rows (1, 2), (3, 4) ... (13, 14) gives its colour to the one below.
    for (int x = 0; x < TABLE_COLUMNS; ++x) {
        for (int y = 1; y < TABLE_ROWS - 1; y += 2) {
            int8_t colour = Cell(x, y);
            if (colour == CELL_EMPTY) continue;
            int32_t below = BlockIdAt(x, y + 1);
            RecolourBlock(below, ownTable, colour);
            Raise(GameEventType::BLOCK_RECOLOURED, below, ownTable, colour);
        }
    }
    RebuildTable(ownTable);
    GravityStep();
}
