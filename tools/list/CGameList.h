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
// so that nobody can make the server grow without end. When it is full, the address with the
// most games gives up its oldest: a flood from a hundred addresses only pushes itself out,
// never a host with one game that keeps reporting. Thread-safe.
class CGameList {
public:
    static constexpr size_t MAX_GAMES = 256;
    // A dedicated server runs a few dozen rooms behind one address.
    static constexpr size_t MAX_GAMES_PER_ADDRESS = 64;

    explicit CGameList(int64_t expiryMs) : expiryMs(expiryMs) {}

    // `from` is where the report came from ("" = the game's address): only that address
    // reports the game again or withdraws it.
    void Report(const ListedGame& game, int64_t nowMs, const std::string& from = "");
    // The host at `from` stops its game on `port`: it leaves the list at once. False when
    // that host has no such game listed.
    bool Withdraw(const std::string& from, int32_t port);
    // The games still listed at `nowMs`: most players first, then the latest report first.
    std::vector<ListedGame> Games(int64_t nowMs);

private:
    void DropExpired(int64_t nowMs);  // the caller holds `mutex`, as for the two below
    void DropOldestOf(const std::string& address);
    void DropOldestOfLargest();

    const int64_t expiryMs;
    std::mutex mutex;
    struct Entry {
        ListedGame game;
        std::string from;
    };
    std::vector<Entry> games;
};
