/*
 * Takes over a joined seat and its connector; destruction leaves first, frees both, then waits
 * leaveWaitMs.
 */
#include "CWatchingSession.h"

CWatchingSession::CWatchingSession(const SessionServices& s, std::unique_ptr<CNetworkSeat> watcher,
                                   std::unique_ptr<CSessionConnector> joined)
    : services(s), seat(std::move(watcher)), connector(std::move(joined)) {}

CWatchingSession::~CWatchingSession() {
    seat->Leave();
    connector.reset();
    seat.reset();
    services.Wait(leaveWaitMs);
}
