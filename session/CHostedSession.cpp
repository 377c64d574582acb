#include "CHostedSession.h"

#include "GameEvents.h"

CHostedSession::CHostedSession(const SessionServices& s, const std::string& sessionName,
                               int32_t tableCount, const std::string& playerName, int32_t port)
    : services(s), host(std::make_unique<CNetworkHost>(s, sessionName, port, tableCount)) {
    if (!host->Hosting())
        return;
    // The host plays in its own game as an ordinary client, over loopback.
    seat = std::make_unique<CNetworkSeat>(services, playerName);
    state = seat->Connect(host->LocalAddress()) ? State::Running : State::ConnectFailed;
}

void CHostedSession::StartRound() {
    if (!host->Hosting()) return;
    // A round alone is no game: the host is told to wait for somebody instead.
    if (host->Server().SeatedPlayers() < 2) {
        services.events.RaiseTextEvent({Code(TextEventKind::LINK_STATUS), 0, 0, ALONE_TEXT});
        return;
    }
    host->Server().StartRound();
}

bool CHostedSession::Watching() const {
    return state == State::Running && seat->Engine().Watching();
}

void CHostedSession::TakeTable() {
    if (state == State::Running) seat->Engine().TakeFreeTable();
}

CHostedSession::~CHostedSession() {
    seat.reset();
    services.Wait(leaveWaitMs);
    host.reset();
}
