/*
 * Holds one client that the seat's engine and the connector share, so the connector is made after
 * the seat and gone before it.
 */
#include "CJoinedSession.h"

CJoinedSession::CJoinedSession(const SessionServices& s, ISessionSearch& search,
                               const std::string& playerName, const std::string& joinAddress,
                               bool watch)
    : services(s),
      seat(std::make_unique<CNetworkSeat>(s, playerName)),
      connector(std::make_unique<CSessionConnector>("Mivara", s.timers, search, seat->Client())) {
    connector->SetPlayerName(playerName);
    connector->SetJoinAddress(joinAddress, watch);
}

CJoinedSession::~CJoinedSession() {
    if (!seat) return;  // handed to a watching session
    seat->Leave();
    // The connector was built on the seat's client, so it goes before the seat that owns that
    // client.
    connector.reset();
    seat.reset();
    services.Wait(leaveWaitMs);
}

std::unique_ptr<CWatchingSession> CJoinedSession::Connected() {
    seat->Connected(connector->PlayerName());
    if (connector->JoinedToWatch()) {
        // The seat is moved away next; with this false, Watching and TakeTable never reach through
        // the empty pointer.
        connected = false;
        return std::make_unique<CWatchingSession>(services, std::move(seat), std::move(connector));
    }
    connected = true;
    return nullptr;
}

void CJoinedSession::TakeTable() {
    if (connected) seat->Engine().TakeFreeTable();
}
