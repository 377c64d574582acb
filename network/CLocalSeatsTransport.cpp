/*
 * Routes the server's calls by player id, to the in-process hub or to the network transport. The
 * hub must be built with FIRST_LOCAL_ID: its own default, 0x00020001, lies below the 0x40000001
 * that IsLocal tests for, so its players would be routed to the network.
 */
#include "CLocalSeatsTransport.h"

void CLocalSeatsTransport::SendTo(int32_t playerId, const uint8_t* data, size_t size, SendPriority priority) {
    if (IsLocal(playerId))
        local.SendTo(playerId, data, size, priority);
    else
        network->SendTo(playerId, data, size, priority);
}

void CLocalSeatsTransport::SendToAll(const uint8_t* data, size_t size, SendPriority priority) {
    network->SendToAll(data, size, priority);
    local.SendToAll(data, size, priority);
}

void CLocalSeatsTransport::Disconnect(int32_t playerId) {
    if (IsLocal(playerId))
        local.Disconnect(playerId);
    else
        network->Disconnect(playerId);
}

std::string CLocalSeatsTransport::PeerAddress(int32_t playerId) const {
    return IsLocal(playerId) ? std::string() : network->PeerAddress(playerId);
}
