#include "CGameList.h"

#include <algorithm>

void CGameList::DropExpired(int64_t nowMs) {
    games.erase(std::remove_if(games.begin(), games.end(),
                               [&](const ListedGame& g) { return nowMs - g.seenMs >= expiryMs; }),
                games.end());
}

// Drops the game reported longest ago (of `address` only, when given).
void CGameList::DropOldest(const std::string* address) {
    auto oldest = games.end();
    for (auto it = games.begin(); it != games.end(); ++it) {
        if (address != nullptr && it->address != *address) continue;
        if (oldest == games.end() || it->seenMs < oldest->seenMs) oldest = it;
    }
    if (oldest != games.end()) games.erase(oldest);
}

void CGameList::Report(const ListedGame& game, int64_t nowMs) {
    std::scoped_lock lock(mutex);
    DropExpired(nowMs);
    ListedGame entry = game;
    entry.seenMs = nowMs;
    size_t sameAddress = 0;
    for (ListedGame& g : games) {
        if (g.address == game.address && g.port == game.port) {
            g = entry;  // the same host again: a round start, or a new name
            return;
        }
        sameAddress += g.address == game.address;
    }
    if (sameAddress >= MAX_GAMES_PER_ADDRESS) {
        DropOldest(&game.address);
    } else if (games.size() >= MAX_GAMES) {
        DropOldest(nullptr);
    }
    games.push_back(entry);
}

std::vector<ListedGame> CGameList::Games(int64_t nowMs) {
    std::scoped_lock lock(mutex);
    DropExpired(nowMs);
    std::vector<ListedGame> out = games;
    std::stable_sort(out.begin(), out.end(),
                     [](const ListedGame& a, const ListedGame& b) { return a.seenMs > b.seenMs; });
    return out;
}
