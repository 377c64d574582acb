#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "CTokenBucket.h"
#include "ServerLimits.h"

// What a player may still send, per kind of message (ServerLimits): each kind its own
// budget, so that a flood of one kind costs the others nothing. The caller holds the game
// server's lock.
class CPlayerBudgets {
public:
    enum Kind : size_t { Casts, Chat, TableRequests, PieceRequests, Snapshots, SpellPieces, TableEvents, KindCount };

    CPlayerBudgets() = default;
    CPlayerBudgets(const ServerLimits& limits, uint64_t nowMs);

    // True when one more may pass now. False drops it; `firstDrop` (may be null) is set
    // true only for the first drop of a flood, so that a flood is told once.
    bool Take(Kind kind, uint64_t nowMs, bool* firstDrop = nullptr);
    // What the log calls the kind: "casts", "chat lines" ...
    static const char* Name(Kind kind);

private:
    std::array<CTokenBucket, KindCount> buckets{};
    std::array<bool, KindCount> dropping{};
};
