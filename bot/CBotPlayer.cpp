/*
 * Turns engine events into spaced key presses. RaiseEvent and ShowTableSnapshot note what happened
 * under stateLock, and some events arm a timer. Its Tick reads the engine's view, has Decide
 * choose one press, sends it and arms the next. Decide follows a plan for the current piece, which
 * Plan picks from the placements Think ranks. When there is nothing to press the rhythm stops
 * until an event arms it again.
 */
#include "CBotPlayer.h"

#include <algorithm>

#include "CPlacementSearch.h"
#include "CSpellTactics.h"
#include "GameEvents.h"
#include "SessionInterfaces.h"

namespace {
constexpr const char* BASE_NAMES[] = {"Ada",  "Alan", "Grace", "Linus", "Ken",  "Hedy",
                                      "Radia", "Tony", "Joan",  "Don",   "Dana", "Niko",
                                      "Fran", "John", "Kay",   "Barb"};
constexpr int MAX_REPLANS = 4;          // a piece that keeps getting stuck is left where it is
constexpr uint64_t STALE_SNAPSHOT_MS = 4500;  // three snapshots missed: that table is not playing
}  // namespace

std::string BotName(const std::string& base, int level) {
    return base + " (bot " + std::to_string(level) + ")";
}

std::string BotBaseName(int index) {
    constexpr int count = sizeof(BASE_NAMES) / sizeof(BASE_NAMES[0]);
    // The second modulo brings negative numbers into range: with 16 names, -1 gives 15, the last
    // name.
    return BASE_NAMES[((index % count) + count) % count];
}

CBotPlayer::CBotPlayer(const BotConfig& config_, ITimerService& timers_)
    : config(config_),
      level(BotLevelSettings(config_.level)),
      timers(timers_),
      luck(config_.seed * 2654435761u + 1),
      engineRandom(config_.seed) {}

CBotPlayer::~CBotPlayer() {
    // Set before the group closes, so a press still running cannot arm another one as it ends.
    stopping = true;
    // Waits for a key press that is running; none runs afterwards.
    keyTimers.Close();
}

void CBotPlayer::Attach(CGameEngine* e) {
    std::lock_guard<std::mutex> g(handsLock);
    engine = e;
}

void CBotPlayer::SetPaused(bool pause) {
    {
        std::lock_guard<std::mutex> g(handsLock);
        if (engine) {
            if (pause) engine->Pause();
            else engine->Resume();
        }
    }
    // Not held during the engine call above, since an event raised from there would need this lock
    // in RaiseEvent.
    std::lock_guard<std::mutex> g(stateLock);
    paused = pause;
    // A timer that ran out during the pause ended without arming the next, so the rhythm has to be
    // started again.
    if (!pause) Arm(level.pressMs);
}

BotStats CBotPlayer::Stats() const {
    std::lock_guard<std::mutex> g(stateLock);
    return stats;
}

bool CBotPlayer::SessionOver() const {
    std::lock_guard<std::mutex> g(stateLock);
    return sessionOver;
}

uint32_t CBotPlayer::Jitter(uint32_t ms) {
    // Within a sixth either way, as a person's rhythm wavers.
    int spread = static_cast<int>(ms / 6);
    // The upper bound is exclusive, hence the + 1: 600 ms has a spread of 100 and gives 500 to
    // 700.
    return static_cast<uint32_t>(static_cast<int>(ms) + luck.RandRange(-spread, spread + 1));
}

void CBotPlayer::Arm(uint32_t delayMs) {
    // One timer at a time: an event that comes while a press is due neither delays it nor adds a
    // second.
    if (armed || paused || sessionOver || stopping) return;
    armed = true;
    keyTimers.Start(Jitter(delayMs), 10, false, [this](TimerId, intptr_t) { Tick(); });
}

void CBotPlayer::RaiseEvent(const GameEventRecord& r) {
    std::lock_guard<std::mutex> g(stateLock);
    switch (static_cast<GameEventType>(r.type)) {
        case GameEventType::GAME_START:
            outPlayers.clear();
            // Tables seen in the last round must not count as opponents in this one; seats are
            // kept.
            for (SeenTable& t : tables) t.seen = false;
            lsd = false;
            ++stats.rounds;
            break;
        case GameEventType::SEAT_TAKEN:
            if (r.a1 >= 0 && r.a1 < TABLE_COUNT)
                seats[r.a1] = r.a2;
            break;
        case GameEventType::PLAYER_LEFT:
            // Here the table number is in a2. Seat 0 means free, and Decide then skips the check
            // against outPlayers.
            if (r.a2 >= 0 && r.a2 < TABLE_COUNT)
                seats[r.a2] = 0;
            break;
        case GameEventType::NEW_PIECE:
            // Lets Decide tell a new piece from the last one even when both look alike.
            ++pieceSerial;
            Arm(level.reactionMs);
            break;
        case GameEventType::PIECE_LANDED:
            ++stats.pieces;
            break;
        case GameEventType::BLOCK_ADDED:
        case GameEventType::BLOCK_REMOVED:
        case GameEventType::BLOCK_MOVED:
        case GameEventType::BLOCK_RECOLOURED:
            boardChanged = true;
            break;
        case GameEventType::SPELL_GAINED:
        case GameEventType::SPELL_TOP:
            // Tick may have stopped for want of anything to do; a new spell on the pile can give
            // it a press.
            Arm(level.pressMs);
            break;
        case GameEventType::LSD:
            lsd = r.a1 == 0;
            break;
        case GameEventType::GAME_OVER:
            if (r.a1 == GameOverCase::PLAYER_LOST)
                outPlayers.push_back(r.a2);
            if (r.a1 == GameOverCase::WE_WON)
                ++stats.wins;
            break;
        case GameEventType::CONNECTION_OVER:
            sessionOver = true;
            break;
        default:
            break;
    }
}

void CBotPlayer::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    if (table < 0 || table >= TABLE_COUNT)
        return;
    std::lock_guard<std::mutex> g(stateLock);
    SeenTable& t = tables[table];
    t.seen = true;
    t.at = timers.NowMs();
    t.board = CBotBoard::FromSnapshot(cells);
}

void CBotPlayer::Tick() {
    {
        std::lock_guard<std::mutex> g(stateLock);
        // Cleared before the press, so an event during it can arm the next one; the Arm at the end
        // then does nothing.
        armed = false;
        if (paused || sessionOver) return;
    }
    // The hands hold on to the engine for the whole press: Attach waits for it.
    std::lock_guard<std::mutex> hands(handsLock);
    if (!engine) return;
    CGameEngine& engine = *this->engine;
    engine.ReadOwnView(view);
    if (!view.playing) return;
    int32_t target = 0, defensive = 0;
    Press press = Decide(view, target, defensive);
    switch (press) {
    case Press::None:
        // Leaves without arming, so only an event or the end of a pause starts the presses again.
        return;  // nothing to do until the next event
    case Press::Left:
        engine.KeyAction(PlayerAction::LEFT);
        break;
    case Press::Right:
        engine.KeyAction(PlayerAction::RIGHT);
        break;
    case Press::Rotate:
        engine.KeyAction(PlayerAction::ROTATE);
        break;
    case Press::DropDown:
        engine.KeyAction(PlayerAction::FAST_DROP, 0);
        break;
    case Press::DropUp:
        engine.KeyAction(PlayerAction::FAST_DROP, 1);
        break;
    case Press::Cast: {
        int32_t kind = view.pile.back();
        engine.KeyAction(PlayerAction::CAST, target, defensive);
        // Taken after KeyAction, whose events may need the lock, and released at the end of this
        // block, before it is taken again below.
        std::lock_guard<std::mutex> g(stateLock);
        if (IsSpellKind(kind)) ++stats.casts[kind - FIRST_SPELL];
        break;
    }
    }
    std::lock_guard<std::mutex> g(stateLock);
    Arm(level.pressMs);
}

std::vector<Placement> CBotPlayer::Think(const OwnGameView& v, const BotLevel& level) {
    CBotBoard board = CBotBoard::FromCells(v.cells.data());
    // Blocks of a chain still falling will have come to rest before this piece lands.
    board.Settle();
    PieceSituation situation;
    situation.piece = v.piece;
    situation.column = v.pieceColumn;
    situation.row = v.pieceRow;
    // With 600 ms between presses and a fall period of 300, the piece drops 2 rows per press. A
    // period of zero or less counts as not falling, which also avoids the division.
    situation.rowsPerPress =
        v.fallPeriod > 0 ? static_cast<double>(level.pressMs) / v.fallPeriod : 0.0;
    CPlacementSearch::Options options;
    options.plansLines = level.plansLines;
    if (level.usePreview) {
        // Points into the view, which has to outlive the search.
        options.next = &v.next;
        options.nextRowsAtStart =
            v.fallPeriod > 0 ? static_cast<double>(level.reactionMs) / v.fallPeriod : 0.0;
    }
    return CPlacementSearch::Rank(board, situation, options);
}

void CBotPlayer::Plan(const OwnGameView& v) {
    std::vector<Placement> ranked = Think(v, level);
    // With no placement to choose from, the piece as it stands is the target, so Decide neither
    // turns nor moves it.
    targetColumn = v.pieceColumn;
    targetCodes = v.piece;
    if (ranked.empty()) return;
    size_t pick = 0;
    // Draws 0 to 999: a chance of 0.15 makes the draws below 150 mistakes.
    if (level.mistakeChance > 0 && luck.RandRange(0, 1000) < level.mistakeChance * 1000) {
        // A weaker placement, but not one that loses at once when another would not.
        size_t pool = std::min<size_t>(ranked.size(), static_cast<size_t>(level.mistakePool));
        while (pool > 1 && ranked[pool - 1].lost) --pool;
        // Draws from what is left of the pool: five candidates with the last two losing leave
        // picks 0 to 2. Pick 0 is the best placement, so a mistake can still turn out well.
        pick = static_cast<size_t>(luck.RandRange(0, static_cast<int>(pool)));
    }
    targetColumn = ranked[pick].column;
    targetCodes = CPlacementSearch::Rotated(v.piece, ranked[pick].rotations);
    rotationsLeft = ranked[pick].rotations;
}

// Returns one press, in a fixed order: release the drop key, plan, turn, move, drop, cast. Tick
// calls it under handsLock, which guards the plan fields; what the events share is copied out
// under stateLock first.
CBotPlayer::Press CBotPlayer::Decide(const OwnGameView& v, int32_t& castTarget,
                                     int32_t& castDefensive) {
    uint32_t serial;
    bool changed, confused;
    std::vector<OpponentTable> opponents;
    {
        std::lock_guard<std::mutex> g(stateLock);
        serial = pieceSerial;
        changed = boardChanged;
        // Cleared under the same lock as it is read, so a change arriving later is kept for the
        // next press.
        boardChanged = false;
        confused = lsd;
        const uint64_t now = timers.NowMs();
        for (int t = 0; t < TABLE_COUNT; ++t) {
            const SeenTable& seen = tables[t];
            if (!seen.seen || t == v.table || now - seen.at > STALE_SNAPSHOT_MS) continue;
            if (seats[t] != 0 &&
                std::find(outPlayers.begin(), outPlayers.end(), seats[t]) != outPlayers.end())
                continue;
            opponents.push_back({t, seen.board});
        }
    }
    // The fast-drop key is let go for each new piece, as a person's finger comes up.
    if (fastDropHeld && fastDropSerial != serial) {
        // The release takes a whole press. plannedSerial is still the old one, so the new piece is
        // planned on the next Tick.
        fastDropHeld = false;
        return Press::DropUp;
    }
    if (serial != plannedSerial) {
        plannedSerial = serial;
        replans = 0;
        movePending = false;
        Plan(v);
    } else if (movePending && v.pieceColumn == columnBeforeMove && !confused) {
        // The move did not happen: the way is blocked. Think again from here.
        movePending = false;
        // After four replans the current column becomes the target, so the player stops pushing
        // and goes on to the drop.
        if (++replans <= MAX_REPLANS) Plan(v);
        else targetColumn = v.pieceColumn;
    } else if (changed && replans < MAX_REPLANS && v.pieceRow < 2) {
        // A changed table only matters while the piece is in rows 0 and 1; further down the plan
        // stands. Blocked moves use up the same count.
        ++replans;
        Plan(v);
    }
    movePending = false;
    const bool rotates = CPlacementSearch::Rotates(v.piece);
    // Stops as soon as the codes match the target, and the count caps the presses if they never
    // do.
    if (rotates && rotationsLeft > 0 &&
        !(v.piece.bottom == targetCodes.bottom && v.piece.middle == targetCodes.middle &&
          v.piece.top == targetCodes.top)) {
        --rotationsLeft;
        return Press::Rotate;
    }
    // One column per press: from column 3 to 5 takes two presses, each checked against the next
    // view.
    if (v.pieceColumn != targetColumn) {
        bool right = targetColumn > v.pieceColumn;
        // With the keys swapped a weaker player presses the wrong one now and then.
        if (confused && luck.RandRange(0, 1000) < level.lsdConfusion * 1000) right = !right;
        movePending = true;
        columnBeforeMove = v.pieceColumn;
        return right ? Press::Right : Press::Left;
    }
    if (level.fastDrop && !fastDropHeld && v.pieceActive) {
        fastDropHeld = true;
        // Remembers which piece the key went down for, so that the next serial releases it.
        fastDropSerial = serial;
        return Press::DropDown;
    }
    // The piece is on its way: a hand is free for the pile.
    if (!v.pile.empty()) {
        CBotBoard own = CBotBoard::FromCells(v.cells.data());
        // Considers only the last spell of the pile. A cast arms another press, so several can
        // follow one by one while the piece falls.
        CastChoice choice =
            CSpellTactics::Choose(v.pile.back(), own, opponents, level.aimsAtLeader);
        if (choice.cast) {
            castTarget = choice.target;
            castDefensive = choice.defensive;
            return Press::Cast;
        }
    }
    return Press::None;
}
