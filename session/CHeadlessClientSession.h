#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "CNetworkSeat.h"
#include "ISession.h"
#include "SessionServices.h"

// A player without a window: an engine and its ENet client, joined to a game by address
// and driven by code (Engine().KeyAction ...) rather than keys. Its events go to the sink
// of the services it was made with. Destruction leaves the game as a joined player does.
class CHeadlessClientSession final : public ISession {
public:
    // Starts connecting at once; `done` (optional) hears the outcome on the transport's
    // thread. Started() is false when the connect could not even start.
    CHeadlessClientSession(const SessionServices& services, const std::string& address,
                           const std::string& playerName,
                           CTransportClient::ConnectCallback done = {});
    ~CHeadlessClientSession() override;

    bool Started() const { return started; }
    // The server welcomed us (any thread may ask).
    bool Connected() const { return connected; }
    bool WithOthers() const override { return connected; }
    bool SaysGoodbye() const override { return true; }
    CGameEngine* Engine() override { return &seat->Engine(); }
    CTransportClient& Client() { return seat->Client(); }

private:
    const SessionServices services;
    std::unique_ptr<CNetworkSeat> seat;
    std::atomic<bool> connected{false};
    bool started = false;
};
