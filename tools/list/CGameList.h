#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One hosted game as the list knows it: where its host reported from, the port it reported
// (0 = the game's default port), its session name and table count.
struct ListedGame {
    std::string address;
    int32_t port = 0;
    std::string name;
    int32_t tables = 0;
    int64_t seenMs = 0;  // time of the latest report
};

// The hosted games reported recently. A game stays listed `expiryMs` after its latest report
// (hosts report at hosting and at every round start). The list is bounded so that nobody can
// make the server grow without end: a few games per address, a few hundred in all, the oldest
// making room. Thread-safe.
class CGameList {
public:
    static constexpr size_t MAX_GAMES = 256;
    static constexpr size_t MAX_GAMES_PER_ADDRESS = 4;

    explicit CGameList(int64_t expiryMs) : expiryMs(expiryMs) {}

    void Report(const ListedGame& game, int64_t nowMs);
    // The games still listed at `nowMs`, latest report first.
    std::vector<ListedGame> Games(int64_t nowMs);

private:
    void DropExpired(int64_t nowMs);  // caller holds `mutex`
    void DropOldest(const std::string* address);

    const int64_t expiryMs;
    std::mutex mutex;
    std::vector<ListedGame> games;
};
