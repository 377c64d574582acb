#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CRandom.h"
#include "CTimerGroup.h"
#include "CWatchedTables.h"
#include "GameEvents.h"
#include "IEventSink.h"
#include "ISettings.h"
#include "ISoundSink.h"
#include "ITimerService.h"
#include "PlayerAction.h"
#include "SessionInterfaces.h"
#include "TableGeometry.h"

// One block on a table. The table's list of these is the truth; the cell arrays are
// rebuilt from it.
struct BlockRecord {
    int32_t id = -1;
    int32_t column = 0;
    int32_t row = 0;
    int8_t code = 0;  // 0..6 a colour, 7..27 a spell block
};

// A piece as three codes, bottom first: the falling piece, the preview, a queued piece.
struct PieceCodes {
    int32_t bottom = 0;
    int32_t middle = 0;
    int32_t top = 0;
};

// What a player sees of their own game, read at one moment: the table (block codes 0..27,
// -1 for a free cell, index column * 15 + row), the falling piece, the preview and the pile.
struct OwnGameView {
    bool playing = false;
    int32_t table = -1;
    bool pieceActive = false;
    int32_t pieceColumn = -1;
    int32_t pieceRow = 0;
    PieceCodes piece;
    PieceCodes next;
    int32_t fallPeriod = 0;
    int32_t score = 0;
    std::vector<int32_t> pile;  // bottom first, top last
    size_t blockCount = 0;      // blocks of our table, those above the top included
    std::array<int8_t, TABLE_CELLS> cells{};
};

// The client side of a game: simulates the local player's table (falling piece, lines,
// combos, spells), keeps the seats of all tables, and talks to the game server through an
// ISessionLink. It never draws: everything the player must see goes into the IEventSink,
// every sound into the ISoundSink.
//
// Threads: the window thread (player actions, pause, session open/close, chat), the timer
// thread (every timer callback) and the link's threads (OnSessionMessage) all enter the
// engine. Each entry runs under one recursive engine lock: in a solo game the in-process
// server answers inside our own send, on the same thread. The engine never waits for the
// window; the sink queues. The roster has a lock of its own and may be read from any
// thread (RosterName).
//
// Solo: SetSessionLink(in-process delivery), SetSolo(), KeyAction(2, 0), StartGame().
// Network: SetNetworkSession(link, name, onClose) once the transport is connected; the
// server then seats us through the messages of a session.
class CGameEngine : public ISessionHandler {
public:
    // A free cell in `board` (0xFF, -1 read as signed).
    static constexpr int8_t CELL_EMPTY = -1;
    // Piece codes that never become blocks: the special pieces of the bombs, the colour
    // remover and acid rain; and rain drops (one block of the middle code).
    static constexpr int32_t PIECE_SPECIAL = 666;
    static constexpr int32_t PIECE_RAIN = 777;

    // The game's timings, in milliseconds.
    static constexpr int32_t NORMAL_PERIOD = 350;        // one row per fall tick at game start
    static constexpr int32_t FAST_PERIOD = 35;           // fall tick with the fast-drop key held
    static constexpr uint32_t LOCK_DELAY = 400;          // a touched-down piece waits this long
    static constexpr uint32_t SNAPSHOT_PERIOD = 1500;    // our table to the others
    static constexpr uint32_t SOLO_SPEED_UP = 20000;     // pieces get faster this often alone
    static constexpr uint32_t NETWORK_SPEED_UP = 30000;  // ... and this often with others
    static constexpr uint32_t NO_TABLE_DELAY = 1000;     // "Maximum player reach" stays this long
    static constexpr uint32_t TIMER_RESOLUTION = 50;
    static constexpr uint32_t SLOW_TIMER_RESOLUTION = 500;  // snapshot and speed-up

    // What the host of a network game can make us do: its messages say anything it likes.
    // The settings can change both (values above 0).
    static constexpr const char* MAX_PLAYERS_LISTED_KEY = "MaxPlayersListed";
    static constexpr const char* MAX_SPELLS_PER_SECOND_KEY = "MaxSpellsPerSecond";
    struct HostLimits {
        size_t maxPlayers = 64;        // ids the roster takes (players and watchers); more are not listed
        int32_t spellsPerSecond = 16;  // spells applied to our table in a second; more are dropped
    };

    CGameEngine(ITimerService& timers, CRandom& random, IEventSink& events, ISoundSink& sound,
                ISettings* settings /* may be null: "Player Name" defaults to "TestPlayer" */);
    ~CGameEngine() override;  // ends all its timers: no callback of theirs reaches it afterwards
    CGameEngine(const CGameEngine&) = delete;
    CGameEngine& operator=(const CGameEngine&) = delete;

    void SetHostLimits(const HostLimits& limits);

    // In-process server in solo, the network client otherwise. Not owned; nullptr = none.
    void SetSessionLink(ISessionLink* link);
    // A connected network session: solo off, messages go to `link`, `playerName` is ours.
    // CloseSession calls `onClose` (closing the transport) and forgets the link.
    void SetNetworkSession(ISessionLink* link, const std::string& playerName,
                           std::function<void()> onClose = {});

    // The name we play under, in the session we are in.
    void SetPlayerName(const std::string& name);

    void StartGame();
    void StopGame();
    void ClearTables();
    void KeyAction(PlayerAction action, int32_t a = 0, int32_t b = 0);
    void Pause();
    void Resume();
    int32_t IsTopSpellDefensive();  // -1 empty pile, 1 defensive on top, 0 offensive
    void SetSolo();
    void SendChat(PlayerAction action, const std::string& text);
    // A watcher asks the server for a free table; it plays from the next round. Nothing
    // when we are not watching.
    void TakeFreeTable();
    // The server told us we watch this game (and have no table).
    bool Watching() const;
    void CloseSession();
    void OnSessionMessage(const uint8_t* data, size_t size) override;
    // A network game lost its server: as GM_STOP (StopGame, event 40).
    void OnConnectionLost() override;
    // The link broke and the transport rejoins: the table stays, paused, until it is back;
    // then the others are shown our table again.
    void OnLinkInterrupted() override;
    void OnLinkRestored() override;
    void OnUndelivered(const std::vector<std::vector<uint8_t>>& messages) override;

    // Used by the trace tool and tests.
    void PlaceBlock(int32_t column, int32_t row, int32_t code);
    void QueuePiece(int32_t bottom, int32_t middle, int32_t top, bool special);
    int32_t Score() const;
    int32_t Credit() const;
    int32_t OwnTable() const;
    bool Playing() const;
    std::vector<int32_t> SpellPile() const;  // bottom first, top last
    int CellColour(int table, int column, int row) const;  // board value, -1 empty
    std::string PlayerName() const;
    std::string RosterName(int32_t playerId) const;  // "" when unknown

    // Read-only views for tests and the trace tool.
    int32_t PieceColumn() const;
    int32_t PieceRow() const;
    PieceCodes CurrentPiece() const;
    PieceCodes NextPiece() const;
    std::vector<PieceCodes> QueuedPieces() const;  // front (served next) first
    bool PieceActive() const;
    int32_t FallPeriod() const;
    int32_t NormalPeriod() const;
    int32_t FastPeriod() const;
    int32_t OwnPlayerId() const;
    int32_t SeatAt(int table) const;  // player id, 0 free
    std::vector<BlockRecord> Blocks(int table) const;  // list order
    // Watching: the table whose piece, preview, pile and counters the screen shows, in the
    // big slot (-1 until a table is heard of live). Any thread.
    void WatchTable(int table);
    int WatchedTable() const;
    // The own game as the screen shows it, under one lock (a computer player's eyes).
    void ReadOwnView(OwnGameView& view) const;

    // A table row on the wire: seven 5-bit values (colour 0..6, 31 for empty), column 0
    // most significant, as a 32-bit word (value >> 3) and a byte (value & 7).
    static void PackRow(const int8_t (&cells)[TABLE_COLUMNS], uint32_t& word, uint8_t& low);
    // Back to cells: 0..30 as they came, 31 as 0xFF (empty).
    static void UnpackRow(uint32_t word, uint8_t low, uint8_t (&cells)[TABLE_COLUMNS]);

private:
    // What a timer of ours is for; travels in the callback.
    enum class TimerKind : uint32_t { Fall, Lock, Gravity, Snapshot, SpeedUp, Effect, Blast, NoTable };
    // Effect timer selectors (user value of TimerKind::Effect).
    enum EffectSelector : int32_t {
        EFFECT_GRAVITY_END = 0,
        EFFECT_LSD_END = 1,
        EFFECT_RANDOM_START_END = 2,
        EFFECT_METEOR = 3,
        EFFECT_XTASY_TICK = 4,
    };
    struct RosterEntry {
        int32_t refCount = 0;
        int32_t playerId = 0;
        std::string name;  // at most 15 characters
        int32_t table = -1;  // the table the server last seated the player at
        std::string announced;  // the whole name as first announced
    };

    void TimerEntry(TimerKind kind, TimerId id, intptr_t user);
    void OnTimer(TimerKind kind, TimerId id, intptr_t user);
    TimerId StartTimer(uint32_t delayMs, uint32_t resolutionMs, bool periodic, TimerKind kind,
                       intptr_t user = 0);
    void KillTimer(TimerId& id);
    void StartFallTimer();
    void RestartFallTimer();
    void KillGameTimers();  // fall, snapshot, speed-up

    void Raise(GameEventType type, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
               int32_t a5 = 0);
    void RaiseText(TextEventKind kind, const std::string& text, int32_t a = 0, int32_t b = 0);
    // SPELL_CAST, with the moment it was heard (a10: the clock's milliseconds, 1 and up), for
    // the screen to tell bursts of casts apart.
    void RaiseCast(int32_t kind, int32_t target, int32_t caster);
    void PlaySample(int number);
    void UpdateCounters();

    // Table and blocks (GameEngineTable.cpp).
    bool HasTable() const { return ownTable >= 0 && ownTable < TABLE_COUNT; }
    // A table of the game's layout: below the table count the server gave, or any of the
    // sixteen before it has. What a server says of other tables is not believed.
    bool InLayout(int32_t table) const;
    static int CellIndex(int column, int row, int table) {
        return (column * TABLE_ROWS + row) * TABLE_COUNT + table;
    }
    int8_t Cell(int column, int row) const;      // own table; OUTSIDE off the table
    int32_t BlockIdAt(int column, int row) const;  // own table; -1 empty or off the table
    void AddBlock(int32_t column, int32_t row, int32_t code, int table, int32_t id);
    void RemoveBlock(int32_t id, int table);
    void MoveBlock(int32_t id, int table, int32_t column, int32_t row);
    void RecolourBlock(int32_t id, int table, int32_t code);
    BlockRecord* FindBlock(int table, int32_t id);
    void RebuildTable(int table);
    void ShiftBlock(int32_t id, int32_t column, int32_t row);

    // The falling piece (GameEnginePiece.cpp).
    bool PassThroughPiece() const;
    void MovePiece(int step);
    void FastDrop(int32_t a);
    void RotatePiece();
    void FallTick();
    void LandPiece();
    void RefillPreview();
    void LocalGameOver();
    void SpeedUp();
    void SetFirstPiece(int32_t bottom, int32_t middle, int32_t top, int32_t table);
    void ClearCell(int column, int row);  // event 14 (cleared) and removal; -1 when empty

    // Lines, gravity and score (GameEngineMatch.cpp).
    bool ScanMatches();
    void MarkCell(int column, int row);
    void RemoveMarked();
    void GravityStep();
    void ChooseSpellPiece();

    // Session (GameEngineSession.cpp).
    void SendGameMessage(GameMessageKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0,
                         int32_t d = 0, int32_t e = 0);
    void SendSnapshot();
    void HandleGame(const GameMessage& m);
    void HandlePlayerInfo(const PlayerInfoMessage& m);
    void HandlePlayerLeft(int32_t playerId);
    void HandleChat(const ChatMessage& m);
    void HandleSnapshot(const SnapshotMessage& m);
    void HandlePlayerStatus(const PlayerStatusMessage& m);
    void HandlePlayerRole(const PlayerRoleMessage& m);
    void HandleTableEvent(const TableEventMessage& m);
    // Watchers (GameEngineWatch.cpp).
    bool Watched() const;  // a table of ours and somebody watching
    void TellWatchers(uint8_t kind, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
                      int32_t a5 = 0);
    void TellWatchersEvent(const GameEventRecord& e);
    void TellWatchersCounters(int32_t colour);
    void TellWatchersTable();
    void WatcherSeen(int32_t playerId, bool watching);
    void ShowEmptyTable(int table);
    bool RosterFind(int32_t playerId, std::string* name) const;
    void SeatInRosterLocked(int32_t playerId, int32_t table);  // with rosterLock held
    // The name the server gave us, when it is ours (maybe cut, maybe numbered apart from a
    // namesake, as the server's rule does); otherwise the one we chose.
    std::string OwnName(const std::string& announced) const;
    bool SpellAllowed();  // within the second's budget of spells applied to us
    void OthersOut(int32_t playerId);  // a player of the round is out: maybe our win is now sure

    // Spells (GameEngineSpells.cpp) and their effects (GameEngineEffects.cpp).
    int32_t TakeTopSpell();
    int32_t TopSpell() const;
    void CastSpell(int32_t kind, int32_t target, int32_t defensive);
    void Cast(int32_t target, int32_t defensive);
    void ApplySpell(int32_t kind);
    void AddRow();
    void RemoveRow();
    void MirrorTable();
    void ShakeColours();
    void GravitySpell(int32_t normal, int32_t fast, uint32_t duration, GameEventType event);
    void StartRain();
    void MakePairs();
    void EffectTimer(TimerId id, int32_t selector);
    void MeteorStrike();
    void SpecialLanding(int32_t column, int32_t row, int32_t top);
    void RemoveColour(int32_t column, int32_t row);
    void BlastRing(int32_t column, int32_t row, int distance, uint32_t secondDelay);
    void BlastCell(int32_t id);

    mutable std::recursive_mutex engineLock;
    ITimerService& timers;
    CRandom& random;
    IEventSink& events;
    ISoundSink& sound;
    ISettings* settings = nullptr;
    CTimerGroup timerGroup;  // every timer of ours; closed first when the engine goes

    // Cell arrays, element (column * 15 + row) * 16 + table: code % 7 or CELL_EMPTY, and the
    // block id or -1. Derived from blockLists by RebuildTable.
    std::array<int8_t, TABLE_CELLS * TABLE_COUNT> board{};
    std::array<int32_t, TABLE_CELLS * TABLE_COUNT> blockIds{};
    std::array<std::vector<BlockRecord>, TABLE_COUNT> blockLists;
    int32_t nextBlockId = 0;

    // The falling piece: bottom block at pieceRow, middle above it, top above that.
    int32_t pieceColumn = -1;
    int32_t pieceRow = 0;
    PieceCodes pieceCodes;
    PieceCodes nextCodes;
    bool playing = false;
    bool pieceActive = false;
    bool blocked = false;
    bool fastDrop = false;
    bool rearmFall = false;
    int32_t touchdownRow = -16;  // -16: the piece has not waited anywhere yet
    std::deque<PieceCodes> pieceQueue;  // front is served first
    std::vector<int32_t> spellPile;     // back is the top

    int32_t score = 0;
    int32_t credit = 0;
    int32_t comboLevel = 0;
    int32_t announcedCombo = 0;
    int32_t removedCount = 0;
    std::vector<int32_t> markedBlocks;

    std::array<int32_t, TABLE_COUNT> players{};
    int32_t ownTable = -1;
    int32_t ownPlayerId = 0;
    bool solo = false;

    bool rainMode = false;
    bool randomStart = false;
    bool paused = false;
    int32_t xtasyTicks = 0;

    int32_t normalPeriod = NORMAL_PERIOD;
    int32_t fastPeriod = FAST_PERIOD;
    int32_t baseNormalPeriod = NORMAL_PERIOD;
    int32_t baseFastPeriod = FAST_PERIOD;
    int32_t fallPeriod = NORMAL_PERIOD;

    // Kept timers: a firing whose id is not the kept one is a killed timer's late call.
    TimerId fallTimer = NO_TIMER;
    int32_t fallTimerPeriod = 0;  // the period the running fall timer was started with
    TimerId snapshotTimer = NO_TIMER;
    TimerId speedUpTimer = NO_TIMER;
    TimerId gravityEndTimer = NO_TIMER;
    TimerId lsdEndTimer = NO_TIMER;
    TimerId randomStartEndTimer = NO_TIMER;

    // Session.
    ISessionLink* link = nullptr;
    std::function<void()> closeLink;
    bool connected = false;
    bool linkPaused = false;  // paused by a broken link, not by the player
    bool connectionOver = false;  // event 40 raised since the last round start (GM_STOP, lost link)
    int32_t layoutTables = 0;     // the server's table count, 0 until it has said
    bool watching = false;        // the server says we watch: no table is asked for
    // Watched (GameEngineWatch.cpp): the watchers we know of, and what our screen was last
    // told of our piece and preview; watching, what the live tables show and the one we look at.
    static constexpr size_t MAX_WATCHERS_SEEN = 64;
    std::vector<int32_t> watchersSeen;
    std::array<int32_t, 3> shownPiece{}, shownNext{};
    CWatchedTables watched;
    int32_t watchedTable = -1;
    // What only we can cause: our own loss (we told the server) and our win (we were still in).
    bool inRound = false;   // we play this round and have not heard who won
    bool outOfRound = false;  // we told the server we are out
    // The others seated when the round started and not out yet: we win only once all are
    // (a win heard before the last of their losses waits for it).
    std::vector<int32_t> roundOthers;
    bool winPending = false;
    bool ownIdKnown = false;  // the server told us our id in this session; it never changes
    bool serverDeals = false; // the server deals our spell pieces (GM_DEALS_SPELL_PIECES)
    HostLimits hostLimits;
    uint64_t spellSecondMs = 0;  // start of the second the spell budget counts
    int32_t spellsThisSecond = 0;
    bool needTransport = true;
    std::string sessionName = "Mivara";
    std::string playerName;

    mutable std::mutex rosterLock;
    std::vector<RosterEntry> roster;  // guarded by rosterLock
};
