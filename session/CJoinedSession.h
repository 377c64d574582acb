#pragma once
#include <memory>
#include <string>

#include "CHostDiscovery.h"
#include "CNetworkSeat.h"
#include "CSessionConnector.h"
#include "CWatchingSession.h"
#include "ISession.h"
#include "SessionServices.h"

// A network game someone else hosts: our engine and its client, and the session connector
// that finds the game and joins it (the join dialog draws the connector). The session is
// made when the join dialog opens and counts as a game with others once the dialog reports
// the connect (Connected). Destruction: the engine says goodbye and its client closes, the
// connector stops searching, then the leave wait.
class CJoinedSession final : public ISession {
public:
    // `playerName` fills the dialog; `joinAddress` (from a mivara:// link, may be empty)
    // makes it search that address at once, or with `watch` watch that game at once.
    CJoinedSession(const SessionServices& services, ISessionSearch& search,
                   const std::string& playerName, const std::string& joinAddress,
                   bool watch = false);
    ~CJoinedSession() override;

    // The dialog joined under the name it shows. A join to watch hands the seat and the
    // connector to the watching session returned, which takes this one's place (this one is
    // then empty); a player's join returns nullptr and this session plays on.
    std::unique_ptr<CWatchingSession> Connected();

    bool WithOthers() const override { return connected; }
    bool EndsWhenLinkLost() const override { return connected; }
    bool SaysGoodbye() const override { return seat != nullptr; }
    bool Watching() const override { return connected && seat->Engine().Watching(); }
    void TakeTable() override;
    CGameEngine* Engine() override { return seat ? &seat->Engine() : nullptr; }
    CSessionConnector* Connector() override { return connector.get(); }

private:
    const SessionServices services;
    std::unique_ptr<CNetworkSeat> seat;
    std::unique_ptr<CSessionConnector> connector;
    bool connected = false;
};
