#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CComputerGameSession.h"
#include "CManualClock.h"
#include "CRandom.h"

// Rounds among computer players with nobody watching: a game against the computer with
// no person in it, on a manual clock, so that rounds run as fast as the processor allows
// and the same seed plays the same rounds. Every message a bot sends is checked against
// what a person's engine can send; anything else is a fault.
// Single-threaded: everything runs inside the calls here.
class CLocalMatch {
public:
    struct Round {
        int winner = -1;          // index of the bot that won; -1 when no bot did
        bool personWon = false;   // the player who is no bot won it
        uint64_t lengthMs = 0;    // game time from the start to the last one out
        bool timedOut = false;    // still running after the longest round allowed
        bool suddenDeath = false; // it went into sudden death
    };

    static constexpr uint64_t LONGEST_ROUND_MS = 30ull * 60 * 1000;

    // A player who is no bot (a benchmark's own) sits at the first table, named `name`, its
    // engine's events going to `events`; it plays through Engine().
    struct Person {
        std::string name;
        IEventSink* events = nullptr;
    };

    CLocalMatch(const std::vector<BotConfig>& bots, uint32_t seed,
                uint32_t suddenDeathMs = SuddenDeathRules::DEFAULT_AFTER_MS,
                const Person* person = nullptr);
    ~CLocalMatch();
    CLocalMatch(const CLocalMatch&) = delete;
    CLocalMatch& operator=(const CLocalMatch&) = delete;

    // Starts a round, plays it to its end and lets the last messages settle.
    Round PlayRound(uint64_t longestMs = LONGEST_ROUND_MS);

    size_t BotCount() const { return game->BotCount(); }
    CBotPlayer& Bot(size_t i) { return game->Bot(i); }
    CGameEngine* PersonEngine() { return game->Engine(); }
    ITimerService& Timers() { return clock; }
    // What went wrong so far, one line each: a message no person's engine would send, a
    // bot left without a table.
    const std::vector<std::string>& Faults() const { return faults; }
    uint64_t NowMs() const { return clock.NowMs(); }
    // Sees every message a bot sends (after the match's own check).
    void SetTap(CLocalHub::Tap tap) { extraTap = std::move(tap); }

    // Whether a person's engine could have sent this message as the player `playerId`.
    // Empty when it could, otherwise what is wrong with it.
    std::string CheckMessage(int32_t playerId, const uint8_t* data, size_t size) const;

private:
    void Run(uint64_t ms);
    bool RoundOver() const;

    CManualClock clock;
    CRandom random;
    CSilentSound sound;
    struct NoScreen : IEventSink {
        void RaiseEvent(const GameEventRecord&) override {}
        void RaiseTextEvent(const TextEventRecord&) override {}
        void SetCounters(int32_t, int32_t, int) override {}
        void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
    } noScreen;
    std::unique_ptr<CComputerGameSession> game;
    std::vector<std::string> faults;
    CLocalHub::Tap extraTap;
};
