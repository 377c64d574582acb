/*
 * Pairs a network seat with a connector that works on the seat's client, so the seat is built
 * first and released last.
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
    // The goodbye goes out while connector and client both still exist.
    seat->Leave();
    connector.reset();
    seat.reset();
    services.Wait(leaveWaitMs);
}

void CJoinedSession::Connected() {
    // Reads the name from the connector, because the player may have changed it since
    // construction.
    seat->Connected(connector->PlayerName());
    connected = true;
}
