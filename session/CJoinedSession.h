#pragma once
#include <memory>
#include <string>

#include "CHostDiscovery.h"
#include "CNetworkSeat.h"
#include "CSessionConnector.h"
#include "ISession.h"
#include "SessionServices.h"

// A network game someone else hosts: our engine and its client, and the session connector
// that finds the game and joins it (the join dialog draws the connector). The session is
// made when the join dialog opens and counts as a network game once the dialog reports the
// connect (Connected). Destruction: the engine says goodbye and its client closes, the
// connector stops searching, then the leave wait.
class CJoinedSession final : public ISession {
public:
    // `playerName` fills the dialog; `joinAddress` (from a mivara:// link, may be empty)
    // makes it search that address at once, or with `watch` watch that game at once.
    CJoinedSession(const SessionServices& services, ISessionSearch& search,
                   const std::string& playerName, const std::string& joinAddress,
                   bool watch = false);
    ~CJoinedSession() override;

    // The dialog joined under the name it shows.
    void Connected();

    bool InNetworkGame() const override { return connected; }
    CGameEngine* Engine() override { return &seat->Engine(); }
    CSessionConnector* Connector() override { return connector.get(); }

private:
    const SessionServices services;
    std::unique_ptr<CNetworkSeat> seat;
    std::unique_ptr<CSessionConnector> connector;
    bool connected = false;
};
