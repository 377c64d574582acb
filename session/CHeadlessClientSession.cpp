/*
 * Wraps one network seat that starts connecting during construction and records the outcome in an
 * atomic flag.
 */
#include "CHeadlessClientSession.h"

CHeadlessClientSession::CHeadlessClientSession(const SessionServices& s, const std::string& address,
                                               const std::string& playerName,
                                               CTransportClient::ConnectCallback done)
    : services(s), seat(std::make_unique<CNetworkSeat>(s, playerName)) {
    started = seat->Connect(address, [this, done](ConnectResult result) {
        // Set before `done` runs, so the callback already sees InNetworkGame() answer correctly.
        connected = result == ConnectResult::Connected;
        if (done)
            done(result);
    });
}

CHeadlessClientSession::~CHeadlessClientSession() {
    // Ends the client while `connected`, which its callback writes, still exists.
    seat.reset();
    services.Wait(leaveWaitMs);
}
