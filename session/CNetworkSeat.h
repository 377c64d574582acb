#pragma once
#include <memory>
#include <string>

#include "CGameEngine.h"
#include "CTransportClient.h"
#include "SessionServices.h"

// One player's place in a network game: an engine and its ENet client. The engine answers
// the server from the first message on, so it is attached to the client before the connect.
// The hosted, joined and headless-client sessions are built on it. Leaving (or destruction)
// closes the engine's session, which says goodbye over the client and waits for it.
// Owner's thread only; the client delivers to the engine on the transport's thread.
class CNetworkSeat {
public:
    CNetworkSeat(const SessionServices& services, const std::string& playerName);
    ~CNetworkSeat();  // Leave()
    CNetworkSeat(const CNetworkSeat&) = delete;
    CNetworkSeat& operator=(const CNetworkSeat&) = delete;

    // Starts connecting to "host[:port]" under the seat's name; false when it cannot start.
    // `done` comes on the transport's thread (see CTransportClient::Connect).
    // `watch` joins as a watcher.
    bool Connect(const std::string& address, CTransportClient::ConnectCallback done = {},
                 bool watch = false);
    // The connect went through under `name` (the join dialog lets the player change it):
    // the engine plays under that name from here on, in the session it already answers.
    void Connected(const std::string& name);
    // The engine leaves the game and closes the client. Idempotent.
    void Leave();

    CGameEngine& Engine() { return *engine; }
    CTransportClient& Client() { return *client; }

private:
    void Attach();

    std::string playerName;
    std::unique_ptr<CGameEngine> engine;
    std::unique_ptr<CTransportClient> client;
};
