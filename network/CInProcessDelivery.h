#pragma once
#include <cstddef>
#include <cstdint>

#include "SessionInterfaces.h"

// The solo game's wire: the engine and the server in one process, no socket. Whatever one
// side sends is handed to the other at once, on the sending thread, so the server's answer
// is handled by the engine before the engine's send returns. Only game messages and
// snapshots travel: chat is neither sent nor delivered in a solo game, and nobody arrives
// or leaves. The local player is SOLO_PLAYER_ID; the addressee of a server send is not
// looked at, there being one player.
//
// Wiring: engine.SetSessionLink(&delivery); server.AttachTransport(&delivery).
class CInProcessDelivery : public ISessionLink, public IServerTransport {
public:
    CInProcessDelivery(ISessionHandler& engine, IServerHandler& server)
        : engine(engine), server(server) {}

    // Engine -> server.
    void SendToServer(const uint8_t* data, size_t size, SendPriority priority) override;
    // Server -> engine.
    void SendTo(int32_t playerId, const uint8_t* data, size_t size, SendPriority priority) override;
    void SendToAll(const uint8_t* data, size_t size, SendPriority priority) override;

private:
    static bool Travels(const uint8_t* data, size_t size);

    ISessionHandler& engine;
    IServerHandler& server;
};
