#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One hosted game as the list knows it: where it is joined (its host's address, or the IPv4
// address that a host reporting over IPv6 named), the port it reported (0 = the game's default
// port), its session name, table count and players.
struct ListedGame {
    std::string address;
    int32_t port = 0;
    std::string name;
    int32_t tables = 0;
    int32_t players = UNKNOWN_PLAYERS;  // hosts of older versions do not say
    int32_t watchers = 0;               // watching, not seated
    int64_t seenMs = 0;                 // time of the latest report

    static constexpr int32_t UNKNOWN_PLAYERS = -1;
};

// The hosted games reported recently. A game stays listed `expiryMs` after its latest report
// (hosts report at hosting, at every round start and at every heartbeat). The list is bounded
// so that nobody can make the server grow without end. A game that has kept reporting for
// `steadyMs` (a heartbeat or so) is steady: when the list is full, a newcomer makes room only
// by pushing out another newcomer (of the address with the most of them, its oldest), never
// a steady game, so a flood from hundreds of addresses pushes out only itself; when every
// game is steady the newcomer waits for a place. Steady games are listed first. Thread-safe.
class CGameList {
public:
    static constexpr size_t MAX_GAMES = 256;
    // A dedicated server runs a few dozen rooms behind one address.
    static constexpr size_t MAX_GAMES_PER_ADDRESS = 64;

    // Reports a minute apart: the second one makes a game steady.
    static constexpr int64_t DEFAULT_STEADY_MS = 50000;

    explicit CGameList(int64_t expiryMs, int64_t steadyMs = DEFAULT_STEADY_MS)
        : expiryMs(expiryMs), steadyMs(steadyMs) {}

    // `from` is where the report came from ("" = the game's address): only that address
    // reports the game again or withdraws it. False when the list is full of steady games.
    bool Report(const ListedGame& game, int64_t nowMs, const std::string& from = "");
    // The host at `from` stops its game on `port`: it leaves the list at once. False when
    // that host has no such game listed.
    bool Withdraw(const std::string& from, int32_t port);
    // The games still listed at `nowMs`: steady ones first, then most players, then the
    // latest report.
    std::vector<ListedGame> Games(int64_t nowMs);

private:
    void DropExpired(int64_t nowMs);  // the caller holds `mutex`, as for the two below
    void DropOldestOf(const std::string& address);
    bool DropOldestNewcomer();  // false when every game is steady

    const int64_t expiryMs;
    const int64_t steadyMs;
    std::mutex mutex;
    struct Entry {
        ListedGame game;
        std::string from;
        int64_t firstMs = 0;  // its first report
        bool Steady(int64_t span) const { return game.seenMs - firstMs >= span; }
    };
    std::vector<Entry> games;
};
