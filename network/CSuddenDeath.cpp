/*
 * Polls the game server from a repeating timer and, once a round has lasted long enough or
 * BeginNow has asked, casts rows at shrinking intervals. Check updates the shared state under the
 * lock and acts on the server after releasing it; the readers see the state as of the last check.
 */
#include "CSuddenDeath.h"

#include <algorithm>

#include "SpellCatalogue.h"

SuddenDeathRules SuddenDeathRules::FromSeconds(int32_t seconds, uint32_t fallbackMs) {
    SuddenDeathRules rules;
    rules.afterMs = seconds < 0 ? fallbackMs : static_cast<uint32_t>(seconds) * 1000u;
    return rules;
}

CSuddenDeath::CSuddenDeath(CGameServer& server_, ITimerService& timers_, const SuddenDeathRules& rules_)
    : server(server_), timers(timers_), rules(rules_) {
    timers.Start(CHECK_MS, CHECK_MS, true, [this](TimerId, intptr_t) { Check(); });
}

CSuddenDeath::~CSuddenDeath() { timers.Close(); }

void CSuddenDeath::BeginNow() {
    std::lock_guard<std::mutex> g(lock);
    beginAsked = true;
}

bool CSuddenDeath::Active() const {
    std::lock_guard<std::mutex> g(lock);
    return active;
}

uint64_t CSuddenDeath::RoundMs() const {
    std::lock_guard<std::mutex> g(lock);
    return running ? timers.NowMs() - roundStart : 0;
}

void CSuddenDeath::Check() {
    const uint32_t seen = server.RoundsStarted();
    const bool runs = server.RoundRunning();
    const uint64_t now = timers.NowMs();
    bool announce = false, row = false;
    {
        std::lock_guard<std::mutex> g(lock);
        // Comparing counts notices a new round even when the pause before it fell between two
        // checks.
        if (seen != round) {
            round = seen;
            roundStart = now;
            active = false;
        }
        running = runs;
        if (!runs) {
            active = false;
            // A request made between rounds is dropped here, not saved for the next round.
            beginAsked = false;
            return;
        }
        if (!active && (beginAsked || (rules.afterMs > 0 && now - roundStart >= rules.afterMs))) {
            active = true;
            announce = true;
            period = rules.firstPeriodMs;
            nextRow = now + rules.firstPeriodMs;
        } else if (active && now >= nextRow) {
            row = true;
            // With the default rules the waits run 8000, 6000, 4500, 3375 ms and so on, until the
            // floor of 1500 holds.
            period = std::max<double>(rules.shortestPeriodMs, period * rules.shrink);
            // Counted from now, so a late check does not bring several rows in a burst.
            nextRow = now + static_cast<uint64_t>(period);
        }
    }
    // Outside our lock: the server takes its own.
    if (announce) server.Announce(BEGINS_TEXT);
    if (row) server.CastAtEveryone(Code(SpellKind::ADD_ROW));
}
