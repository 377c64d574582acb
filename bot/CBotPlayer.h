#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BotLevels.h"
#include "CBotBoard.h"
#include "CPlacementSearch.h"
#include "CGameEngine.h"
#include "CRandom.h"
#include "CTimerGroup.h"
#include "IEventSink.h"
#include "ISoundSink.h"
#include "ITimerService.h"
#include "SpellCatalogue.h"

struct BotConfig {
    int level = 3;     // 1 (beginner) .. 5 (strong)
    std::string name;  // as the others see it, e.g. BotName("Ada", 3)
    uint32_t seed = 1; // its own luck: the engine's pieces and its mistakes
};

// "Ada (bot 3)": a computer player's name says its level.
std::string BotName(const std::string& base, int level);
// A short name for the n-th computer player (0-based), cycling through a list.
std::string BotBaseName(int index);

// What a computer player did, for summaries.
struct BotStats {
    int rounds = 0;     // rounds it played from the start
    int wins = 0;       // rounds it was the last one standing in
    int pieces = 0;     // pieces it placed
    std::array<int, SPELL_KINDS> casts{};  // spells cast, by kind - FIRST_SPELL
    int presses = 0;              // keys pressed (a key let go is no press)
    int mostPressesInASecond = 0; // the busiest second of its hands
    uint32_t quickestReactionMs = 0;  // from a new piece to its first press; 0 = none yet
    int swappedPresses = 0;       // presses that LSD turned into the other key
    uint64_t playMs = 0;          // game time its table was in play
};

// A computer player: the hands and the brain for a real CGameEngine on its own table. It
// plays through the same player actions a person's keys give (move, rotate, fast drop,
// cast), one press at a time and spaced like the key presses of its level. It sees what a
// player sees: its own table, piece, preview and pile (CGameEngine::ReadOwnView), the
// others' snapshots and the game events, which reach it as the engine's event sink; it
// never looks at another engine or at the server.
//
// Wiring: build the engine with this player as its event sink (and Random() as its
// generator), Attach(&engine), open the engine's session. Before the engine goes:
// Attach(nullptr); the player itself goes after the engine (it is the engine's sink).
// CBotSeat and CBotClient do this for a game in one process and over the network.
//
// Threads: its key presses run as callbacks of `timers`; the engine's events reach it on
// whatever thread runs the engine. Attach, SetPaused and the readers may be called from
// any thread, never from inside the engine's own events.
class CBotPlayer : public IEventSink {
public:
    CBotPlayer(const BotConfig& config, ITimerService& timers);
    ~CBotPlayer() override;
    CBotPlayer(const CBotPlayer&) = delete;
    CBotPlayer& operator=(const CBotPlayer&) = delete;

    // The engine it plays; nullptr lets go (waiting for a key press under way).
    void Attach(CGameEngine* engine);
    // The generator for its engine (the pieces it draws), seeded from its configuration.
    CRandom& Random() { return engineRandom; }
    // Stops (or restarts) its table and its hands, as Esc does for a person alone.
    void SetPaused(bool paused);

    const std::string& Name() const { return config.name; }
    int Level() const { return level.level; }
    BotStats Stats() const;
    // The game closed under us (the host stopped it, or the link was lost).
    bool SessionOver() const;
    // The game has given us a table; or has none for us (a full game).
    bool Seated() const;
    bool TurnedAway() const;

    // What a player of `level` makes of its game: every placement of the falling piece it
    // can reach, best first. One decision per piece (the benchmarks time it). `colourBlind`:
    // the colours cannot be told apart (Xtasy), only the shape of the table counts;
    // `lookAhead`: the preview is taken into the plan.
    static std::vector<Placement> Think(const OwnGameView& view, const BotLevel& level,
                                        bool colourBlind = false, bool lookAhead = true);
    // One key press, or none when there is nothing to do until the next event.
    enum class Press { None, Left, Right, Rotate, DropDown, DropUp, Cast };
    // The key a press gives while LSD swaps them, as on a person's keyboard: left and
    // right change places, and so do rotate and fast drop.
    static Press Swapped(Press press);

    // IEventSink: the engine's events, on the engine's threads.
    void RaiseEvent(const GameEventRecord& record) override;
    void RaiseTextEvent(const TextEventRecord& record) override;
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;

private:
    void Arm(uint32_t delayMs, bool jitter = true);  // under stateLock
    void Tick();
    void PressKey(CGameEngine& engine, Press press, int32_t target, int32_t defensive);
    void CountPress(uint64_t now);  // under stateLock
    Press Decide(const OwnGameView& view, int32_t& castTarget, int32_t& castDefensive);
    void Plan(const OwnGameView& view);
    // The table as this player's eyes take it in now: misread blocks, no colours at all.
    void Perceive(OwnGameView& view, double misread);
    uint32_t PressDelay() const;  // under stateLock
    uint32_t Jitter(uint32_t ms);

    const BotConfig config;
    const BotLevel& level;
    ITimerService& timers;
    CTimerGroup keyTimers{timers};  // the key presses to come; closed when the bot goes
    CRandom luck;         // the brain's own: which mistake, which wrong key (the hands')
    CRandom pace;         // the rhythm of the presses (under stateLock)
    CRandom engineRandom; // the engine's: its pieces
    std::mutex handsLock;           // held by a key press, and by Attach to wait for one
    CGameEngine* engine = nullptr;  // under handsLock

    mutable std::mutex stateLock;  // what the events tell, read by the key presses
    std::atomic<bool> stopping{false};
    bool armed = false;
    bool paused = false;
    bool sessionOver = false;
    bool seated = false;
    bool turnedAway = false;
    bool lsd = false;
    bool xtasy = false;
    uint64_t blurredUntil = 0;  // Crazy bloX or Vortex on the screen until then
    uint64_t notBefore = 0;     // no press before a new piece has been taken in
    uint64_t pieceSeenAt = 0;
    uint64_t playingSince = 0;  // when its table came into play
    bool inPlay = false;
    bool reacted = true;        // the first press for the newest piece is done
    std::array<uint64_t, 16> recentPresses{};  // the times of the last presses, a ring
    size_t recentNext = 0;
    uint32_t pieceSerial = 0;  // counts new pieces
    bool boardChanged = false;
    std::array<int32_t, TABLE_COUNT> seats{};
    std::vector<int32_t> outPlayers;
    struct SeenTable {
        bool seen = false;
        uint64_t at = 0;
        CBotBoard board;
    };
    std::array<SeenTable, TABLE_COUNT> tables;
    BotStats stats;

    // The plan for the current piece: only the key presses touch these.
    uint32_t plannedSerial = 0;
    int targetColumn = 3;
    PieceCodes targetCodes;
    int rotationsLeft = 0;
    int replans = 0;
    bool fastDropHeld = false;
    bool swappedDropHeld = false;  // a rotate under LSD held the fast drop down
    bool eyesColourless = false;   // what the eyes can tell for this press
    double eyesMisread = 0.0;
    uint32_t fastDropSerial = 0;
    bool movePending = false;  // the last press was a move we expect to see
    int columnBeforeMove = -1;
    OwnGameView view;
};
