/*
 * Runs the other side's handler as a plain call inside each send, after one shared check of the
 * message type. What fails the check is dropped without telling the sender, and the priority goes
 * unused.
 */
#include "CInProcessDelivery.h"

bool CInProcessDelivery::Travels(const uint8_t* data, size_t size) {
    const MessageType type = ValidMessageType(data, size);
    return type == MessageType::GAME || type == MessageType::SNAPSHOT;
}

void CInProcessDelivery::SendToServer(const uint8_t* data, size_t size, SendPriority) {
    if (Travels(data, size)) server.OnReceive(SOLO_PLAYER_ID, data, size);
}

void CInProcessDelivery::SendTo(int32_t, const uint8_t* data, size_t size, SendPriority) {
    if (Travels(data, size)) engine.OnSessionMessage(data, size);
}

void CInProcessDelivery::SendToAll(const uint8_t* data, size_t size, SendPriority) {
    if (Travels(data, size)) engine.OnSessionMessage(data, size);
}
