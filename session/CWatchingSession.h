#pragma once
#include <memory>

#include "CNetworkSeat.h"
#include "CSessionConnector.h"
#include "ISession.h"
#include "SessionServices.h"

// A network game entered to watch: the seat joined as a watcher (the hello asked for it and
// the server answered with the watcher's role), so the engine asks for no table and shows
// everybody's. The player may take a free table from the menu between rounds; the server
// seats them and they play on in this session. Made by a joined session when its connect
// was a watcher's, from its seat and connector. Destruction leaves as a joined player does.
class CWatchingSession final : public ISession {
public:
    CWatchingSession(const SessionServices& services, std::unique_ptr<CNetworkSeat> seat,
                     std::unique_ptr<CSessionConnector> connector);
    ~CWatchingSession() override;

    bool WithOthers() const override { return true; }
    bool EndsWhenLinkLost() const override { return true; }
    bool SaysGoodbye() const override { return true; }
    // Until the server gives us a table.
    bool Watching() const override { return seat->Engine().Watching(); }
    void TakeTable() override { seat->Engine().TakeFreeTable(); }
    CGameEngine* Engine() override { return &seat->Engine(); }
    CSessionConnector* Connector() override { return connector.get(); }

private:
    const SessionServices services;
    std::unique_ptr<CNetworkSeat> seat;
    std::unique_ptr<CSessionConnector> connector;  // the join dialog may still be closing on it
};
