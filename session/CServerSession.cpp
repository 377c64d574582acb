/*
 * Forwards its arguments to the network host, which takes the port before the table count.
 */
#include "CServerSession.h"

CServerSession::CServerSession(const SessionServices& services, const std::string& sessionName,
                               int32_t tableCount, int32_t port, bool localSeats)
    : host(services, sessionName, port, tableCount, localSeats) {}
