/*
 * Keeps the reported games in one bounded vector behind one mutex. The public methods take the
 * lock and the Drop helpers expect it to be held. No timer runs: reporting and listing first clear
 * out what has expired, by the time the caller passes in. A report then replaces the entry with
 * the same sender and port, or is appended once room has been made.
 */
#include "CGameList.h"

#include <algorithm>
#include <map>

void CGameList::DropExpired(int64_t nowMs) {
    games.erase(std::remove_if(games.begin(), games.end(),
                               [&](const Entry& e) { return nowMs - e.game.seenMs >= expiryMs; }),
                games.end());
}

void CGameList::DropOldestOf(const std::string& address) {
    auto oldest = games.end();
    for (auto it = games.begin(); it != games.end(); ++it) {
        if (it->from != address)
            continue;
        // The strict comparison keeps the earlier entry when two were seen at the same time.
        if (oldest == games.end() || it->game.seenMs < oldest->game.seenMs)
            oldest = it;
    }
    if (oldest != games.end())
        games.erase(oldest);
}

// Of the addresses with the most newcomers, the one whose oldest newcomer is oldest loses it.
bool CGameList::DropOldestNewcomer() {
    struct Share {
        size_t count = 0;
        std::vector<Entry>::iterator oldest;
    };
    std::map<std::string, Share> shares;
    for (auto it = games.begin(); it != games.end(); ++it) {
        if (it->Steady(steadyMs)) continue;
        Share& s = shares[it->from];
        // The count is tested first because `oldest` points nowhere until the first newcomer of
        // the address is stored.
        if (s.count == 0 || it->game.seenMs < s.oldest->game.seenMs) s.oldest = it;
        ++s.count;
    }
    const Share* worst = nullptr;
    for (const auto& [address, share] : shares) {
        if (worst == nullptr || share.count > worst->count ||
            (share.count == worst->count && share.oldest->game.seenMs < worst->oldest->game.seenMs))
            worst = &share;
    }
    if (worst == nullptr) return false;
    // The iterator is still valid because `games` has not changed since the scan.
    games.erase(worst->oldest);
    return true;
}

bool CGameList::Report(const ListedGame& game, int64_t nowMs, const std::string& from) {
    std::scoped_lock lock(mutex);
    // Expired games go first, so that they use up neither a place nor part of their address's
    // allowance.
    DropExpired(nowMs);
    Entry entry{game, from.empty() ? game.address : from, nowMs};
    entry.game.seenMs = nowMs;
    // A table holds one player: a game claims no more players than it has tables.
    if (entry.game.players > entry.game.tables) entry.game.players = entry.game.tables;
    size_t sameAddress = 0;
    for (Entry& e : games) {
        if (e.from == entry.from && e.game.port == game.port) {
            // The same host again: a heartbeat, a round start or a new name.
            entry.firstMs = e.firstMs;
            // Keeping the first report's time is what lets a game become steady: with reports at 0
            // and 60000 ms, the span of 60000 passes the default 50000. A fresh `firstMs` would
            // make the span 0 at each report.
            e = entry;
            return true;
        }
        sameAddress += e.from == entry.from;
    }
    // An address at its limit gives up its own least recently seen game, steady or not. The total
    // then does not grow, so the check against MAX_GAMES is needed only in the other case.
    if (sameAddress >= MAX_GAMES_PER_ADDRESS) {
        DropOldestOf(entry.from);
    } else if (games.size() >= MAX_GAMES && !DropOldestNewcomer()) {
        return false;
    }
    games.push_back(entry);
    return true;
}

bool CGameList::Withdraw(const std::string& from, int32_t port) {
    std::scoped_lock lock(mutex);
    // At most one entry matches, since `Report` replaces a game with the same sender and port.
    const auto gone = std::remove_if(games.begin(), games.end(), [&](const Entry& e) {
        return e.from == from && e.game.port == port;
    });
    const bool found = gone != games.end();
    games.erase(gone, games.end());
    return found;
}

std::vector<ListedGame> CGameList::Games(int64_t nowMs) {
    std::scoped_lock lock(mutex);
    DropExpired(nowMs);
    std::vector<ListedGame> out;
    std::vector<const Entry*> sorted;
    for (const Entry& e : games) sorted.push_back(&e);
    // Sorts pointers into `games`, which hold because the lock is kept until the copies are made.
    // An unknown player count is -1 and so comes after 0 players.
    std::stable_sort(sorted.begin(), sorted.end(), [this](const Entry* a, const Entry* b) {
        if (a->Steady(steadyMs) != b->Steady(steadyMs))
            return a->Steady(steadyMs);
        if (a->game.players != b->game.players)
            return a->game.players > b->game.players;
        return a->game.seenMs > b->game.seenMs;
    });
    for (const Entry* e : sorted) out.push_back(e->game);
    return out;
}
