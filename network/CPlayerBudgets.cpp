/*
 * Holds a token bucket for each kind of request, with rates and bursts taken from the server
 * limits. Take spends from one bucket and remembers whether that kind is being refused, so a
 * caller can react once per run of refusals.
 */
#include "CPlayerBudgets.h"

#include <algorithm>

CPlayerBudgets::CPlayerBudgets(const ServerLimits& l, uint64_t now) {
    const double lines = std::max<uint32_t>(l.chatLines, 1);
    // At least 1, as it is a divisor below: 5 lines per 10000 ms become 0.5 tokens a second with a
    // burst of 5.
    const double window = std::max<uint32_t>(l.chatWindowMs, 1);
    buckets[Casts] = CTokenBucket(l.castsPerSecond, l.castBurst, now);
    buckets[Chat] = CTokenBucket(1000.0 * lines / window, lines, now);
    buckets[TableRequests] = CTokenBucket(l.tableRequestsPerSecond, l.tableRequestBurst, now);
    buckets[PieceRequests] = CTokenBucket(l.pieceRequestsPerSecond, l.pieceRequestBurst, now);
    buckets[Snapshots] = CTokenBucket(l.snapshotsPerSecond, l.snapshotBurst, now);
    buckets[SpellPieces] = CTokenBucket(l.spellPiecesPerSecond, l.spellPieceBurst, now);
    buckets[TableEvents] = CTokenBucket(l.tableEventsPerSecond, l.tableEventBurst, now);
}

bool CPlayerBudgets::Take(Kind kind, uint64_t now, bool* firstDrop) {
    const bool ok = buckets[kind].Take(now);
    // Must come before dropping is updated: accepted, refused, refused, accepted, refused reports
    // a first drop at the second and fifth calls.
    if (firstDrop) *firstDrop = !ok && !dropping[kind];
    dropping[kind] = !ok;
    return ok;
}

const char* CPlayerBudgets::Name(Kind kind) {
    switch (kind) {
        case Casts: return "casts";
        case Chat: return "chat lines";
        case TableRequests: return "table requests";
        case PieceRequests: return "piece requests";
        case Snapshots: return "snapshots";
        case SpellPieces: return "spell piece requests";
        case TableEvents: return "table events";
        case KindCount: break;
    }
    return "messages";
}
