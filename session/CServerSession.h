#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "CNetworkHost.h"
#include "ISession.h"
#include "SessionServices.h"

// A hosted game with nobody playing on this machine: the game server on its ENet server
// (and the online-list report), no engine, no window. For a dedicated server; its events
// and sound services are never used. Destruction closes the game as the host's does.
class CServerSession final : public ISession {
public:
    // `port` 0 = the game's default port, ANY_FREE_PORT = one the system picks;
    // `localSeats`: engines of this process may sit at the game (CNetworkHost::LocalSeats).
    CServerSession(const SessionServices& services, const std::string& sessionName,
                   int32_t tableCount, int32_t port = 0, bool localSeats = false);

    // False when the port could not be had.
    bool Hosting() const { return host.Hosting(); }
    CGameServer* Server() override { return &host.Server(); }
    CNetworkHost& Host() { return host; }

private:
    CNetworkHost host;
};
