#pragma once
#include <cstdint>
#include <mutex>

#include "CGameServer.h"
#include "CTimerGroup.h"
#include "ITimerService.h"

// When a round has run long enough, sudden death: the server pushes a row into every table
// still playing, sooner and sooner, so that every round ends. The same for every table; the
// chat hears when it begins (from the game server's announcer, when it has one).
struct SuddenDeathRules {
    uint32_t afterMs = 0;              // from the round's start; 0 = never
    uint32_t firstPeriodMs = 8000;     // from the announcement to the first row
    uint32_t shortestPeriodMs = 1500;  // the rows come no closer than this
    double shrink = 0.75;              // each wait is this much of the one before

    static constexpr uint32_t DEFAULT_AFTER_MS = 3 * 60 * 1000;
    // A setting in seconds (0 = off, negative = `fallbackMs`), into rules.
    static SuddenDeathRules FromSeconds(int32_t seconds, uint32_t fallbackMs);
};

// Watches one game server's rounds on `timers`. Made after the server, gone before it.
// Threads: its checks run on the timer thread; BeginNow and the readers from any thread.
class CSuddenDeath {
public:
    static constexpr uint32_t CHECK_MS = 250;
    static constexpr const char* BEGINS_TEXT =
        "Sudden death: rows rise on every table, faster and faster";

    CSuddenDeath(CGameServer& server, ITimerService& timers, const SuddenDeathRules& rules);
    ~CSuddenDeath();
    CSuddenDeath(const CSuddenDeath&) = delete;
    CSuddenDeath& operator=(const CSuddenDeath&) = delete;

    // The running round goes into sudden death now (a person waits to play), even where the
    // rules never would.
    void BeginNow();
    bool Active() const;
    // Game time the running round has lasted; 0 between rounds.
    uint64_t RoundMs() const;

private:
    void Check();

    CGameServer& server;
    CTimerGroup timers;
    const SuddenDeathRules rules;
    mutable std::mutex lock;
    uint32_t round = 0;  // the server's round count when last seen
    bool running = false;
    uint64_t roundStart = 0;
    bool active = false;
    bool beginAsked = false;
    uint64_t nextRow = 0;
    double period = 0;
};
