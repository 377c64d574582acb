#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CBotSeat.h"
#include "CGameServer.h"
#include "CLocalHub.h"
#include "CManualClock.h"
#include "CRandom.h"

// Rounds among computer players with nobody watching: the real game server, a CLocalHub
// and one CBotPlayer per seat, all on a manual clock, so that rounds run as fast as the
// processor allows and the same seed plays the same rounds. Every message a bot sends is
// checked against what a person's engine can send; anything else is a fault.
// Single-threaded: everything runs inside PlayRound.
class CLocalMatch {
public:
    struct Round {
        int winner = -1;          // index of the bot that won; -1 when nobody did
        uint64_t lengthMs = 0;    // game time from the start to the last one out
        bool timedOut = false;    // still running after the longest round allowed
    };

    static constexpr uint64_t LONGEST_ROUND_MS = 30ull * 60 * 1000;

    CLocalMatch(const std::vector<BotConfig>& bots, uint32_t seed);
    ~CLocalMatch();
    CLocalMatch(const CLocalMatch&) = delete;
    CLocalMatch& operator=(const CLocalMatch&) = delete;

    // Starts a round, plays it to its end and lets the last messages settle.
    Round PlayRound(uint64_t longestMs = LONGEST_ROUND_MS);

    size_t BotCount() const { return bots.size(); }
    CBotPlayer& Bot(size_t i) { return bots[i]->Player(); }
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
    CRandom serverRandom;
    CGameServer server;
    CLocalHub hub;
    std::vector<std::unique_ptr<CBotSeat>> bots;
    std::vector<int32_t> ids;
    std::vector<std::string> faults;
    CLocalHub::Tap extraTap;
};
