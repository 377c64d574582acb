/*
 * Plays one seat with timed key presses, as a person would. RaiseEvent and ShowTableSnapshot note
 * what is reported under stateLock, and Arm keeps at most one timer pending. Its Tick reads the
 * table, lets Decide pick one key (planning through Plan and Think when needed), sends it with
 * PressKey and arms the next tick. With nothing to press the ticks stop until an event or the end
 * of a pause arms them again. handsLock guards the engine pointer; where both locks are held it is
 * taken first, and stateLock second.
 */
#include "CBotPlayer.h"

#include <algorithm>

#include "CPlacementSearch.h"
#include "CSpellTactics.h"
#include "GameEvents.h"
#include "SessionInterfaces.h"
#include "WireMessages.h"

namespace {
constexpr const char* BASE_NAMES[] = {"Ada",  "Alan", "Grace", "Linus", "Ken",  "Hedy",
                                      "Radia", "Tony", "Joan",  "Don",   "Dana", "Niko",
                                      "Fran", "John", "Kay",   "Barb"};
constexpr int MAX_REPLANS = 4;          // a piece that keeps getting stuck is left where it is
constexpr uint64_t STALE_SNAPSHOT_MS = 4500;  // three snapshots missed: that table is not playing
constexpr uint64_t BLUR_MS = 3000;       // how long Crazy bloX or Vortex spoil the view
constexpr double BLUR_SLOWDOWN = 1.5;    // ... and slow the hands
constexpr double BLUR_MISREAD = 0.15;    // ... and the chance of misreading a block
constexpr uint64_t PRESS_WINDOW_MS = 1000;

// The screen never draws the top row of a table: what is there is not seen.
void HideTopRow(int8_t* cells) {
    // Cells are stored column by column, so x * ROWS is row 0 of column x.
    for (int x = 0; x < CBotBoard::COLUMNS; ++x) cells[x * CBotBoard::ROWS] = CBotBoard::EMPTY;
}
}  // namespace

std::string BotName(const std::string& base, int level) {
    // The name travels in 13 bytes: the base gives way, so " (bot N)" is never cut off.
    const std::string suffix = " (bot " + std::to_string(level) + ")";
    // The suffix of a one-digit level takes 8 bytes, and one more byte of the field is kept back.
    const size_t room = PLAYER_NAME_FIELD - 1 - suffix.size();
    size_t keep = std::min(base.size(), room);
    // base[keep] is the first byte cut off. While it is a continuation byte the cut moves left, so
    // a split character goes as a whole: with room for 4, three letters and a two-byte character
    // keep just the three letters.
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;  // not inside a UTF-8 character
    return base.substr(0, keep) + suffix;
}

std::string BotBaseName(int index) {
    constexpr int count = sizeof(BASE_NAMES) / sizeof(BASE_NAMES[0]);
    // The second remainder handles negative indexes: with 16 names, -1 becomes 15, the last one,
    // and 16 wraps to 0.
    return BASE_NAMES[((index % count) + count) % count];
}

// luck and pace are separate streams grown from one seed. luck settles what is played and is drawn
// under handsLock; pace settles when and is drawn under stateLock.
CBotPlayer::CBotPlayer(const BotConfig& config_, ITimerService& timers_)
    : config(config_),
      level(BotLevelSettings(config_.level)),
      timers(timers_),
      luck(config_.seed * 2654435761u + 1),
      pace(config_.seed * 40503u + 7),
      engineRandom(config_.seed) {}

CBotPlayer::~CBotPlayer() {
    // Set before the timers close, so that a Tick still running cannot arm another one.
    stopping = true;
    // Waits for a key press that is running; none runs afterwards.
    keyTimers.Close();
}

// Waits for a Tick that is pressing a key; once this returns, the previous engine gets no more
// calls from here.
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
    std::lock_guard<std::mutex> g(stateLock);
    paused = pause;
    // Tick ends without a new timer while paused, so the presses are started again here. The flag
    // has to be cleared first, or Arm would refuse.
    if (!pause) Arm(PressDelay());
}

BotStats CBotPlayer::Stats() const {
    std::lock_guard<std::mutex> g(stateLock);
    return stats;
}

bool CBotPlayer::SessionOver() const {
    std::lock_guard<std::mutex> g(stateLock);
    return sessionOver;
}

bool CBotPlayer::Seated() const {
    std::lock_guard<std::mutex> g(stateLock);
    return seated;
}

bool CBotPlayer::TurnedAway() const {
    std::lock_guard<std::mutex> g(stateLock);
    return turnedAway;
}

void CBotPlayer::RaiseTextEvent(const TextEventRecord& record) {
    if (record.kind != Code(TextEventKind::NO_TABLE)) return;
    std::lock_guard<std::mutex> g(stateLock);
    turnedAway = true;
}

uint32_t CBotPlayer::Jitter(uint32_t ms) {
    // Within a sixth either way, as a person's rhythm wavers.
    int spread = static_cast<int>(ms / 6);
    // For 170 ms the spread is 28, which gives 142 to 198 ms.
    return static_cast<uint32_t>(static_cast<int>(ms) + pace.RandRange(-spread, spread + 1));
}

// Reads blurredUntil, so the caller holds stateLock. A blurred view turns 170 ms into 255.
uint32_t CBotPlayer::PressDelay() const {
    const bool blurred = timers.NowMs() < blurredUntil;
    return blurred ? static_cast<uint32_t>(level.pressMs * BLUR_SLOWDOWN) : level.pressMs;
}

// The caller holds stateLock. A request made while a timer is pending is dropped, even if it is
// for an earlier moment.
void CBotPlayer::Arm(uint32_t delayMs, bool jitter) {
    if (armed || paused || sessionOver || stopping) return;
    armed = true;
    const uint32_t delay = jitter ? Jitter(delayMs) : std::max<uint32_t>(delayMs, 1);
    keyTimers.Start(delay, 10, false, [this](TimerId, intptr_t) { Tick(); });
}

CBotPlayer::Press CBotPlayer::Swapped(Press press) {
    switch (press) {
    case Press::Left: return Press::Right;
    case Press::Right: return Press::Left;
    case Press::Rotate: return Press::DropDown;
    case Press::DropDown: return Press::Rotate;
    case Press::DropUp: return Press::None;  // the rotate key let go does nothing
    default: return press;
    }
}

void CBotPlayer::CountPress(uint64_t now) {
    ++stats.presses;
    // A ring of the latest press times, in which 0 marks an unused slot. The count below cannot
    // exceed its size.
    recentPresses[recentNext] = now;
    recentNext = (recentNext + 1) % recentPresses.size();
    int inWindow = 0;
    for (uint64_t at : recentPresses) inWindow += at != 0 && now - at < PRESS_WINDOW_MS;
    stats.mostPressesInASecond = std::max(stats.mostPressesInASecond, inWindow);
    if (!reacted) {
        reacted = true;
        const uint32_t reaction = static_cast<uint32_t>(now - pieceSeenAt);
        if (stats.quickestReactionMs == 0 || reaction < stats.quickestReactionMs)
            stats.quickestReactionMs = reaction;
    }
}

void CBotPlayer::RaiseEvent(const GameEventRecord& r) {
    std::lock_guard<std::mutex> g(stateLock);
    switch (static_cast<GameEventType>(r.type)) {
        case GameEventType::GAME_START:
            outPlayers.clear();
            // Snapshots of the last round must not pass for opponents in this one.
            for (SeenTable& t : tables) t.seen = false;
            lsd = false;
            xtasy = false;
            blurredUntil = 0;
            playingSince = timers.NowMs();
            inPlay = true;
            ++stats.rounds;
            break;
        case GameEventType::SEAT_TAKEN:
            if (r.Table() >= 0 && r.Table() < TABLE_COUNT)
                seats[r.Table()] = r.PlayerId();
            break;
        case GameEventType::PLAYER_LEFT:
            if (r.Table() >= 0 && r.Table() < TABLE_COUNT)
                seats[r.Table()] = 0;
            break;
        case GameEventType::NEW_PIECE: {
            // A person takes a moment to see the new piece before a finger moves, however
            // soon a press was due for the last one.
            ++pieceSerial;
            pieceSeenAt = timers.NowMs();
            // With a reactionMs of 270 this gives 270 to 337 ms, so Arm need not add its own
            // jitter.
            const uint32_t reaction =
                level.reactionMs + static_cast<uint32_t>(pace.RandRange(0, static_cast<int>(level.reactionMs / 4) + 1));
            // A timer armed for the previous piece may fire sooner; Tick then waits out the rest.
            notBefore = pieceSeenAt + reaction;
            reacted = false;
            Arm(reaction, false);
            break;
        }
        case GameEventType::PIECE_LANDED:
            ++stats.pieces;
            break;
        case GameEventType::BLOCK_ADDED:
        case GameEventType::BLOCK_REMOVED:
        case GameEventType::BLOCK_MOVED:
        case GameEventType::BLOCK_RECOLOURED:
            // Only noted here: Decide picks it up at the next tick and may plan again.
            boardChanged = true;
            break;
        case GameEventType::SPELL_GAINED:
        case GameEventType::SPELL_TOP:
            // The ticks may have stopped for want of a key to press, and the new top of the pile
            // may be worth casting.
            Arm(PressDelay());
            break;
        case GameEventType::LSD:
            // Value 0 switches the effect on and another value switches it off, as for XTASY
            // below.
            lsd = r.Value() == 0;
            break;
        case GameEventType::XTASY:
            xtasy = r.Value() == 0;
            break;
        case GameEventType::SCREEN_EFFECT:
            blurredUntil = timers.NowMs() + BLUR_MS;
            break;
        case GameEventType::GAME_OVER:
            // PLAYER_LOST only adds to the players Decide leaves out as opponents. The other cases
            // end this player's round, and inPlay keeps its time from being added twice.
            if (r.OverCase() == GameOverCase::PLAYER_LOST)
                outPlayers.push_back(r.PlayerId());
            else if (inPlay) {
                stats.playMs += timers.NowMs() - playingSince;
                inPlay = false;
            }
            if (r.OverCase() == GameOverCase::WE_WON)
                ++stats.wins;
            break;
        case GameEventType::CONNECTION_OVER:
            sessionOver = true;
            break;
        case GameEventType::OWN_TABLE:
            // Stays true once set, whatever table a later event names.
            seated = seated || r.Table() >= 0;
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
    // Row 0 is hidden here too, as on the player's own table.
    for (int x = 0; x < CBotBoard::COLUMNS; ++x) t.board.Set(x, 0, CBotBoard::EMPTY);
}

void CBotPlayer::Tick() {
    const uint64_t now = timers.NowMs();
    bool confused;
    {
        std::lock_guard<std::mutex> g(stateLock);
        // Cleared first, because Arm refuses while it is set and the waits below depend on it.
        armed = false;
        if (paused || sessionOver) return;
        if (now < notBefore) {
            Arm(static_cast<uint32_t>(notBefore - now), false);
            return;
        }
        // A hesitation of 0.05 stops 50 draws in 1000. With a reactionMs of 270 the wait is about
        // 135 ms, after which the player may hesitate again.
        if (level.hesitation > 0 && pace.RandRange(0, 1000) < level.hesitation * 1000) {
            // Stops to think before the next key.
            Arm(level.reactionMs / 2);
            return;
        }
        // Copied out so that stateLock is free again before handsLock is taken; taking them nested
        // in this order could deadlock with Decide.
        confused = lsd;
        eyesColourless = xtasy;
        // The chances add up: 0.04 and 0.15 make 0.19 per block while the view is blurred.
        eyesMisread = level.misreadChance + (now < blurredUntil ? BLUR_MISREAD : 0.0);
    }
    // The hands hold on to the engine for the whole press: Attach waits for it.
    std::lock_guard<std::mutex> hands(handsLock);
    if (!engine) return;
    CGameEngine& engine = *this->engine;
    engine.ReadOwnView(view);
    if (!view.playing) return;
    HideTopRow(view.cells.data());
    if (swappedDropHeld) {
        // The rotate key pressed under LSD comes up: the fast drop it gave ends.
        swappedDropHeld = false;
        engine.KeyAction(PlayerAction::FAST_DROP, 1);
    }
    int32_t target = 0, defensive = 0;
    Press press = Decide(view, target, defensive);
    // No timer is armed here: the next piece, a spell event or the end of a pause starts the ticks
    // again.
    if (press == Press::None) return;
    bool swapped = false;
    // With an lsdAdapt of 0.85, draws from 850 up hit the wrong key, 15 in 100; with 0.0 each of
    // these presses does. Casting is not among the swapped keys.
    if (confused && press != Press::Cast && luck.RandRange(0, 1000) >= level.lsdAdapt * 1000) {
        // It presses the key it means, and the swapped keys do the other thing.
        press = Swapped(press);
        swapped = true;
        // A rotate that dropped fast: that key comes up at the next press.
        swappedDropHeld = press == Press::DropDown;
    }
    const int32_t kind = view.pile.empty() ? -1 : view.pile.back();
    // stateLock is not held during the call, so RaiseEvent can take it for whatever the engine
    // reports meanwhile.
    PressKey(engine, press, target, defensive);
    std::lock_guard<std::mutex> g(stateLock);
    if (press == Press::Cast && IsSpellKind(kind)) ++stats.casts[kind - FIRST_SPELL];
    // Letting a key go is not a press, and a swapped DropUp has become None.
    if (press != Press::DropUp && press != Press::None) CountPress(now);
    stats.swappedPresses += swapped;
    Arm(PressDelay());
}

void CBotPlayer::PressKey(CGameEngine& engine, Press press, int32_t target, int32_t defensive) {
    switch (press) {
    case Press::None:
        return;
    case Press::Left:
        engine.KeyAction(PlayerAction::LEFT);
        return;
    case Press::Right:
        engine.KeyAction(PlayerAction::RIGHT);
        return;
    case Press::Rotate:
        engine.KeyAction(PlayerAction::ROTATE);
        return;
    // The last argument is the state of the key: 0 pressed, 1 let go.
    case Press::DropDown:
        engine.KeyAction(PlayerAction::FAST_DROP, 0);
        return;
    case Press::DropUp:
        engine.KeyAction(PlayerAction::FAST_DROP, 1);
        return;
    case Press::Cast:
        engine.KeyAction(PlayerAction::CAST, target, defensive);
        return;
    }
}

// Alters the copy a plan is made from. The colour drawn may happen to be the right one, and a
// misread spell block is seen without its spell.
void CBotPlayer::Perceive(OwnGameView& v, double misread) {
    if (misread <= 0) return;
    for (int8_t& cell : v.cells)
        if (cell != CBotBoard::EMPTY && luck.RandRange(0, 1000) < misread * 1000)
            cell = static_cast<int8_t>(luck.RandRange(0, COLOUR_COUNT));
}

std::vector<Placement> CBotPlayer::Think(const OwnGameView& v, const BotLevel& level,
                                         bool colourBlind, bool lookAhead) {
    CBotBoard board = CBotBoard::FromCells(v.cells.data());
    // Blocks of a chain still falling will have come to rest before this piece lands.
    board.Settle();
    PieceSituation situation;
    situation.piece = v.piece;
    situation.column = v.pieceColumn;
    situation.row = v.pieceRow;
    // Rows the piece sinks between two presses: 170 ms at a fallPeriod of 340 is half a row.
    // Without a positive period the piece counts as not falling.
    situation.rowsPerPress =
        v.fallPeriod > 0 ? static_cast<double>(level.pressMs) / v.fallPeriod : 0.0;
    CPlacementSearch::Options options;
    // Colour neighbours mean nothing to a player who cannot tell the colours apart.
    options.plansLines = level.plansLines && !colourBlind;
    options.colourBlind = colourBlind;
    if (lookAhead && level.lookAhead > 0 && !colourBlind) {
        // Points into the caller's view, which outlives the Rank call below.
        options.next = &v.next;
        // How far the next piece will have sunk before the first key reaches it.
        options.nextRowsAtStart =
            v.fallPeriod > 0 ? static_cast<double>(level.reactionMs) / v.fallPeriod : 0.0;
    }
    return CPlacementSearch::Rank(board, situation, options);
}

void CBotPlayer::Plan(const OwnGameView& v) {
    // Misreadings go into this copy only; v keeps the real cells.
    OwnGameView seen = v;
    Perceive(seen, eyesMisread);
    // Not every piece is thought through two ahead: the weaker the player, the fewer.
    const bool ahead = level.lookAhead > 0 && luck.RandRange(0, 1000) < level.lookAhead * 1000;
    std::vector<Placement> ranked = Think(seen, level, eyesColourless, ahead);
    // The fallback when nothing is ranked: stay in this column, unturned.
    targetColumn = v.pieceColumn;
    targetCodes = v.piece;
    if (ranked.empty()) return;
    size_t pick = 0;
    if (level.mistakeChance > 0 && luck.RandRange(0, 1000) < level.mistakeChance * 1000) {
        // A weaker placement, but not one that loses at once when another would not.
        size_t pool = std::min<size_t>(ranked.size(), static_cast<size_t>(level.mistakePool));
        while (pool > 1 && ranked[pool - 1].lost) --pool;
        // The best placement stays in the draw, so a mistakeChance of 0.13 with a pool of 3 gives
        // a weaker one for only about 0.087 of the plans.
        pick = static_cast<size_t>(luck.RandRange(0, static_cast<int>(pool)));
    }
    targetColumn = ranked[pick].column;
    // Decide compares these codes with the piece's current ones to tell when it has turned far
    // enough.
    targetCodes = CPlacementSearch::Rotated(v.piece, ranked[pick].rotations);
    rotationsLeft = ranked[pick].rotations;
}

// Returns at most one key, the first that applies: let go of the drop, rotate, move, drop, cast.
// It updates the plan as if that key will be pressed, so it is called once per tick.
CBotPlayer::Press CBotPlayer::Decide(const OwnGameView& v, int32_t& castTarget,
                                     int32_t& castDefensive) {
    uint32_t serial;
    bool changed, confused;
    std::vector<OpponentTable> opponents;
    {
        std::lock_guard<std::mutex> g(stateLock);
        serial = pieceSerial;
        changed = boardChanged;
        // Read and cleared under one lock, so a change reported later still counts for the next
        // tick.
        boardChanged = false;
        confused = lsd;
        const uint64_t now = timers.NowMs();
        for (int t = 0; t < TABLE_COUNT; ++t) {
            const SeenTable& seen = tables[t];
            // Leaves out the player's own table, tables not seen this round and those whose
            // snapshots have stopped coming.
            if (!seen.seen || t == v.table || now - seen.at > STALE_SNAPSHOT_MS) continue;
            // A table with no known player cannot be matched with those who are out, so it stays
            // in.
            if (seats[t] != 0 &&
                std::find(outPlayers.begin(), outPlayers.end(), seats[t]) != outPlayers.end())
                continue;
            opponents.push_back({t, seen.board});
        }
    }
    // The fast-drop key is let go for each new piece, as a person's finger comes up.
    if (fastDropHeld && fastDropSerial != serial) {
        fastDropHeld = false;
        // plannedSerial still belongs to the old piece, so the new one is planned at the next
        // tick.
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
        // Past the limit the piece settles for the column it is in. Under LSD this test is
        // skipped, since the key may have pushed the other way and an unchanged column says
        // nothing about the side aimed at.
        if (++replans <= MAX_REPLANS) Plan(v);
        else targetColumn = v.pieceColumn;
    } else if (changed && replans < MAX_REPLANS && v.pieceRow < 2) {
        // Reached only while the piece is in the top two rows; further down it keeps its target.
        // Both kinds of replanning use up the same limit.
        ++replans;
        Plan(v);
    }
    movePending = false;
    const bool rotates = CPlacementSearch::Rotates(v.piece);
    // Compares codes instead of counting turns, so a piece that already looks right is left alone.
    // rotationsLeft bounds the presses if it does not turn.
    if (rotates && rotationsLeft > 0 &&
        !(v.piece.bottom == targetCodes.bottom && v.piece.middle == targetCodes.middle &&
          v.piece.top == targetCodes.top)) {
        --rotationsLeft;
        return Press::Rotate;
    }
    if (v.pieceColumn != targetColumn) {
        const bool right = targetColumn > v.pieceColumn;
        // Lets the next tick see whether the piece left this column; from column 2 to 4 takes two
        // such presses.
        movePending = true;
        columnBeforeMove = v.pieceColumn;
        return right ? Press::Right : Press::Left;
    }
    if (level.fastDrop && !fastDropHeld && v.pieceActive) {
        fastDropHeld = true;
        // Remembers which piece the key went down for, so that it is let go when the serial
        // changes.
        fastDropSerial = serial;
        return Press::DropDown;
    }
    // The piece is on its way: a hand is free for the pile.
    if (!v.pile.empty()) {
        // Judged from the cells as read, without the misreadings that Plan adds.
        CBotBoard own = CBotBoard::FromCells(v.cells.data());
        CastChoice choice =
            CSpellTactics::Choose(v.pile.back(), own, opponents, level.aimsAtLeader,
                                  static_cast<uint32_t>(luck.RandRange(0, 1 << 15)));
        if (choice.cast) {
            castTarget = choice.target;
            castDefensive = choice.defensive;
            return Press::Cast;
        }
    }
    // The piece is in place and no spell is worth casting, so Tick lets the presses rest.
    return Press::None;
}
