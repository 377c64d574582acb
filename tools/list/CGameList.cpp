/*
 * Keeps the reported games in one vector guarded by a mutex. Report and Games take the lock and
 * first drop what has expired, so no timer is needed. Report then refreshes a known game in place
 * or appends a new one, evicting at most one entry to make room.
 */
#include "CGameList.h"

#include <algorithm>
#include <map>

void CGameList::DropExpired(int64_t nowMs) {
    games.erase(std::remove_if(games.begin(), games.end(),
                               [&](const ListedGame& g) { return nowMs - g.seenMs >= expiryMs; }),
                games.end());
}

void CGameList::DropOldestOf(const std::string& address) {
    auto oldest = games.end();
    for (auto it = games.begin(); it != games.end(); ++it) {
        if (it->address != address)
            continue;
        if (oldest == games.end() || it->seenMs < oldest->seenMs)
            oldest = it;
    }
    if (oldest != games.end())
        games.erase(oldest);
}

// Of the addresses with the most games, the one whose oldest report is oldest loses it.
void CGameList::DropOldestOfLargest() {
    struct Share {
        size_t count = 0;
        int64_t oldestMs = 0;
    };
    std::map<std::string, Share> shares;
    for (const ListedGame& g : games) {
        Share& s = shares[g.address];
        s.oldestMs = s.count == 0 ? g.seenMs : std::min(s.oldestMs, g.seenMs);
        ++s.count;
    }
    const std::string* victim = nullptr;
    const Share* worst = nullptr;
    for (const auto& [address, share] : shares) {
        // With shares of 3, 5 and 5 games, the choice falls on whichever of the two fives has the
        // older oldest report.
        if (worst == nullptr || share.count > worst->count ||
            (share.count == worst->count && share.oldestMs < worst->oldestMs)) {
            victim = &address;
            worst = &share;
        }
    }
    if (victim != nullptr)
        DropOldestOf(*victim);
}

void CGameList::Report(const ListedGame& game, int64_t nowMs) {
    std::scoped_lock lock(mutex);
    DropExpired(nowMs);
    ListedGame entry = game;
    entry.seenMs = nowMs;
    size_t sameAddress = 0;
    for (ListedGame& g : games) {
        if (g.address == game.address && g.port == game.port) {
            g = entry;  // the same host again: a heartbeat, a round start or a new name
            return;
        }
        sameAddress += g.address == game.address;
    }
    // One removal is enough, as a call adds at most one entry. An address at its own limit
    // replaces its own oldest game even when the whole list is full, so the others lose nothing.
    if (sameAddress >= MAX_GAMES_PER_ADDRESS) {
        DropOldestOf(game.address);
    } else if (games.size() >= MAX_GAMES) {
        DropOldestOfLargest();
    }
    games.push_back(entry);
}

std::vector<ListedGame> CGameList::Games(int64_t nowMs) {
    std::scoped_lock lock(mutex);
    DropExpired(nowMs);
    std::vector<ListedGame> out = games;
    std::stable_sort(out.begin(), out.end(), [](const ListedGame& a, const ListedGame& b) {
        // An unknown player count is -1 and so sorts after a game with 0 players.
        if (a.players != b.players)
            return a.players > b.players;
        return a.seenMs > b.seenMs;
    });
    return out;
}
