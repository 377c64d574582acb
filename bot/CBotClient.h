#pragma once
#include <atomic>
#include <string>

#include "CBotSeat.h"
#include "CTransportClient.h"

// A computer player in a network game: a CBotPlayer whose engine talks to a game server
// over ENet, exactly as a person's joined game does (a player's hosted game or a
// dedicated server alike).
class CBotClient {
public:
    enum class State { Idle, Connecting, Playing, Failed, Over };

    CBotClient(const BotConfig& config, ITimerService& timers);
    ~CBotClient();  // leaves the game first, then the player goes
    CBotClient(const CBotClient&) = delete;
    CBotClient& operator=(const CBotClient&) = delete;

    // Starts joining "host[:port]". False at once when the address is unusable.
    bool Join(const std::string& address);
    // Connecting until the server welcomes us; Failed when it never does (or is full);
    // Over once the game has closed under us.
    State GetState() const;
    CBotPlayer& Player() { return seat.Player(); }
    const CBotPlayer& Player() const { return const_cast<CBotSeat&>(seat).Player(); }

private:
    CBotSeat seat;
    std::atomic<State> state{State::Idle};
    CTransportClient link;  // last: closed before the seat goes
};
