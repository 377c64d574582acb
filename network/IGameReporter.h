#pragma once
#include <cstdint>
#include <string>

// What a hosted game tells the online games list.
struct GameReport {
    std::string name;
    int32_t tables = 0;
    int32_t port = 0;  // 0 = the game's default port
    int32_t players = 0;
    int32_t watchers = 0;  // watching, not seated
};

// Keeps a hosted game on the online games list: reported at hosting, again at every round
// start, and by a heartbeat in between, until it is withdrawn. Games are told apart by their
// port. Never blocks the caller on the network; failures are silent.
class IGameReporter {
public:
    virtual ~IGameReporter() = default;
    // Sends the report now and keeps sending its latest values with the heartbeat.
    virtual void ReportGame(const GameReport& report) = 0;
    // A new player or watcher count, reported soon (a few seconds after the last report at most).
    virtual void UpdatePlayers(int32_t port, int32_t players, int32_t watchers = 0) = 0;
    // No more heartbeats for the game on `port`, and the list is told to drop it now.
    virtual void Withdraw(int32_t port) = 0;
};
