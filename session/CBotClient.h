#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "CBotPlayer.h"
#include "CHeadlessClientSession.h"
#include "ISoundSink.h"

// A computer player in a network game: a CBotPlayer playing the engine of a headless
// client session, which talks to the game server over ENet exactly as a person's joined
// game does (a player's hosted game or a dedicated server alike).
class CBotClient {
public:
    // Joined: welcomed, waiting for a table; Playing: at a table; Full: the game had no table
    // for us.
    enum class State { Idle, Connecting, Joined, Playing, Full, Failed, Over };

    CBotClient(const BotConfig& config, ITimerService& timers);
    ~CBotClient();  // the player lets go, then the session leaves the game
    CBotClient(const CBotClient&) = delete;
    CBotClient& operator=(const CBotClient&) = delete;

    // Starts joining "host[:port]". False at once when the address is unusable.
    bool Join(const std::string& address);
    // Connecting until the server welcomes us; Failed when it never does (or is full);
    // Full when it has no table for us; Over once the game has closed under us.
    State GetState() const;
    CBotPlayer& Player() { return player; }
    const CBotPlayer& Player() const { return player; }

private:
    ITimerService& timers;
    CBotPlayer player;
    CSilentSound sound;
    std::atomic<State> state{State::Idle};
    std::unique_ptr<CHeadlessClientSession> session;  // last: goes before the player
};
