#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CGameServer.h"
#include "CLocalHub.h"
#include "CMemorySettings.h"
#include "CRandom.h"
#include "CRoomRecorder.h"
#include "CServerLog.h"
#include "CServerSession.h"
#include "CTimerGroup.h"
#include "CTimerService.h"
#include "CTransportServer.h"
#include "IGameReporter.h"
#include "ISoundSink.h"
#include "ServerConfig.h"

// A computer player seated by a room. It joins when made and leaves when destroyed.
class IRoomBot {
public:
    virtual ~IRoomBot() = default;
    // Its id at the room's game, known as soon as it is made (its arrival follows).
    virtual int32_t PlayerId() const = 0;
};

// Makes a bot that sits at the room's game through `seats` (in this process, no socket) as
// `name`, and leaves the hub before it goes; its engine runs on `timers`. nullptr when it
// cannot.
struct RoomBotRequest {
    CLocalHub* seats = nullptr;
    std::string name;
    int32_t level = 3;
    uint32_t seed = 1;
};
using RoomBotFactory =
    std::function<std::unique_ptr<IRoomBot>(const RoomBotRequest& request, ITimerService& timers)>;

// What every room of a server shares. All of it outlives the rooms.
struct RoomServices {
    CServerLog& log;
    IGameReporter* reporter = nullptr;                           // null: no room is reported
    RoomBotFactory bots{};                                       // empty: no bots
    std::function<std::string(int index, int level)> botName{};  // the index-th bot's name
    double countdownSeconds = 10;
    double pauseSeconds = 5;
    ServerLimits gameLimits{};          // casts and chat per player
    TransportLimits transportLimits{};  // connections per address ...
    CReplayLibrary* replays = nullptr;  // where the rounds are recorded; null: not recorded
    bool portMapping = false;           // a listed room asks the home gateway to forward its port
};

// One room of the dedicated server: the game's server-only session (a game server on its
// own UDP port, no engine; its bots sit at it in this process) that runs its rounds by itself. When at least two players sit and no
// round runs, it says "Round starts in 10 s" in the chat and starts the round; after a round, a
// pause, then the same again. It keeps the players it is asked for by seating bots, and between
// rounds a bot makes room for a person who came.
//
// Threads: the room's timer thread (its own, or one a few rooms share) runs its clock
// (every TICK_MS), its bots' engines
// and the deliveries between them and the game server; the transport's thread tells it of
// arrivals, departures and round ends, which it only notes down (under the server's lock)
// for the next tick. The console's calls and
// Close() come from other threads; they serialise with the tick on the room's lock.
class CRoom : private IServerObserver {
public:
    static constexpr uint32_t TICK_MS = 100;
    // Tables the bots leave free for persons who come.
    static constexpr int32_t TABLES_KEPT_FOR_PEOPLE = 1;

    // `timers`: a timer thread the room shares with others (it outlives the room); null: the
    // room runs one of its own.
    CRoom(const RoomConfig& config, RoomServices& services, ITimerService* timers = nullptr);
    ~CRoom() override;  // Close()
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Takes the room's port; false (logged) when it cannot be had. Nothing more happens
    // until Open(): a server takes every room's port before any room opens a socket of its
    // own (the gateway's mapper), which could otherwise take a later room's port.
    bool Listen();
    // Listen(), then the room runs: its rounds, bots, recorder and gateway mapping.
    bool Open();
    // GM_STOP to everybody, the game's grace wait, the transport closed; then the bots go.
    void Close();

    // Console commands.
    void Say(const std::string& text);
    bool Kick(const std::string& playerName);  // false: nobody of that name here
    void StartNow();
    std::string Status() const;  // one line

    const std::string& Name() const { return config.name; }
    int32_t Port() const;
    int32_t RoundsStarted() const;
    int32_t BotsSeated() const;

private:
    struct Event {
        enum class Kind { Joined, Gone } kind;
        int32_t id = 0;
        std::string name;
        std::string address;
        bool watcher = false;
    };
    struct Bot {
        std::unique_ptr<IRoomBot> bot;
        std::string name;
        int32_t id = 0;  // 0 until it has joined
        int32_t joining = 0;  // the id it joins under
    };
    struct Person {
        int32_t id = 0;
        std::string name;
    };

    // IServerObserver: noted down for the tick.
    void OnPlayerJoined(int32_t playerId, const std::string& name) override;
    void OnPlayerGone(int32_t playerId, const std::string& name) override;
    void OnLimitHit(int32_t playerId, const std::string& name, const char* what) override;
    void OnRefused(const std::string& address, const std::string& name, const char* why) override;

    void Tick();  // the room's lock held
    void TakeEvents();
    void ManageSeats();
    void StartRoundLocked(const char* why);
    void CutShortForPersons();
    void EndRound();
    void AddBot();
    void DropBot(size_t index);
    uint64_t Now() const { return timers->NowMs(); }

    // The session makes no engine; what it does raise is what the router said of the port.
    class CHostEvents : public IEventSink {
    public:
        explicit CHostEvents(CRoom& room) : room(room) {}
        void RaiseEvent(const GameEventRecord&) override {}
        void RaiseTextEvent(const TextEventRecord& record) override;
        void SetCounters(int32_t, int32_t, int) override {}
        void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}

    private:
        CRoom& room;
    };

    const RoomConfig config;
    RoomServices& services;
    CMemorySettings settings;
    CRandom random;
    CHostEvents hostEvents{*this};
    CSilentSound noSound;
    std::unique_ptr<CTimerService> ownTimers;  // when it shares none
    ITimerService* timers;
    std::unique_ptr<CTimerGroup> ticks;  // the room's clock, while open
    std::unique_ptr<CServerSession> session;  // while open
    std::unique_ptr<CRoomRecorder> recorder;  // while open, when the rounds are recorded
    CGameServer* server = nullptr;            // the session's
    int32_t port = 0;

    std::mutex eventsMutex;
    std::vector<Event> events;

    mutable std::mutex lock;  // everything below
    bool open = false;
    bool closing = false;
    uint64_t deadline = 0;  // of the game server's countdown or pause
    int32_t rounds = 0;
    bool cutShort = false;  // the running round went into sudden death for a person waiting
    std::vector<Bot> bots;
    std::vector<Person> persons;
    std::set<int32_t> letGo;  // sent away for an idle seat, until their departure comes
};
