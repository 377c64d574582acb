#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "CNetworkHost.h"
#include "CNetworkSeat.h"
#include "ISession.h"
#include "SessionServices.h"

// A network game we host and play in. The whole life of a hosted game:
//   start  the game server hosts on an ENet server (and is reported to the online list
//          when the host asked for it), then our own engine joins it as an ordinary client
//          over loopback; the server greets it like any other player.
//   play   players arrive through the transport; the host starts each round (StartRound).
//   leave  our engine says goodbye and its client closes; the leave wait; then the server
//          sends GM_STOP to everyone, gives it its grace second and closes the transport.
class CHostedSession final : public ISession {
public:
    enum class State {
        Running,
        HostFailed,     // the port could not be had: nothing runs
        ConnectFailed,  // the server runs, our own client could not start connecting
    };

    // `port` 0 = the game's default port.
    CHostedSession(const SessionServices& services, const std::string& sessionName,
                   int32_t tableCount, const std::string& playerName, int32_t port = 0);
    ~CHostedSession() override;

    State Status() const { return state; }
    bool LaunchStartsRounds() const override { return host->Hosting(); }
    void StartRound() override;
    static constexpr const char* ALONE_TEXT = "Nobody else is here yet: a round needs two players";
    bool WithOthers() const override { return state == State::Running; }
    bool Watching() const override;
    void TakeTable() override;
    bool SaysGoodbye() const override { return true; }
    CGameEngine* Engine() override { return seat ? &seat->Engine() : nullptr; }
    CGameServer* Server() override { return &host->Server(); }
    CNetworkHost& Host() { return *host; }

private:
    const SessionServices services;
    std::unique_ptr<CNetworkHost> host;
    std::unique_ptr<CNetworkSeat> seat;
    State state = State::HostFailed;
};
