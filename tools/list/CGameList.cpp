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
        if (oldest == games.end() || it->game.seenMs < oldest->game.seenMs)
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
    for (const Entry& e : games) {
        Share& s = shares[e.from];
        s.oldestMs = s.count == 0 ? e.game.seenMs : std::min(s.oldestMs, e.game.seenMs);
        ++s.count;
    }
    const std::string* victim = nullptr;
    const Share* worst = nullptr;
    for (const auto& [address, share] : shares) {
        if (worst == nullptr || share.count > worst->count ||
            (share.count == worst->count && share.oldestMs < worst->oldestMs)) {
            victim = &address;
            worst = &share;
        }
    }
    if (victim != nullptr)
        DropOldestOf(*victim);
}

void CGameList::Report(const ListedGame& game, int64_t nowMs, const std::string& from) {
    std::scoped_lock lock(mutex);
    DropExpired(nowMs);
    Entry entry{game, from.empty() ? game.address : from};
    entry.game.seenMs = nowMs;
    size_t sameAddress = 0;
    for (Entry& e : games) {
        if (e.from == entry.from && e.game.port == game.port) {
            e = entry;  // the same host again: a heartbeat, a round start or a new name
            return;
        }
        sameAddress += e.from == entry.from;
    }
    if (sameAddress >= MAX_GAMES_PER_ADDRESS) {
        DropOldestOf(entry.from);
    } else if (games.size() >= MAX_GAMES) {
        DropOldestOfLargest();
    }
    games.push_back(entry);
}

bool CGameList::Withdraw(const std::string& from, int32_t port) {
    std::scoped_lock lock(mutex);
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
    for (const Entry& e : games) out.push_back(e.game);
    std::stable_sort(out.begin(), out.end(), [](const ListedGame& a, const ListedGame& b) {
        if (a.players != b.players)
            return a.players > b.players;
        return a.seenMs > b.seenMs;
    });
    return out;
}
