#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CLocalHub.h"
#include "SessionInterfaces.h"

// A hosted game's transport with seats for engines of this very process beside it (a
// dedicated server's bots): people come over the network transport, the local players
// through a CLocalHub whose ids start at FIRST_LOCAL_ID, far above any id the network
// gives. What the game server sends goes to whichever side holds the addressee; a
// broadcast goes to both. Local players have no address and take no network connection.
class CLocalSeatsTransport : public IServerTransport {
public:
    static constexpr int32_t FIRST_LOCAL_ID = 0x40000001;

    // The hub outlives the transport (its players may still hold their links).
    CLocalSeatsTransport(std::unique_ptr<IServerTransport> network, CLocalHub& local)
        : network(std::move(network)), local(local) {}

    static bool IsLocal(int32_t playerId) { return playerId >= FIRST_LOCAL_ID; }

    void SendTo(int32_t playerId, const uint8_t* data, size_t size, SendPriority priority) override;
    void SendToAll(const uint8_t* data, size_t size, SendPriority priority) override;
    void Disconnect(int32_t playerId) override;
    int32_t BoundPort() const override { return network->BoundPort(); }
    std::string PeerAddress(int32_t playerId) const override;

private:
    const std::unique_ptr<IServerTransport> network;
    CLocalHub& local;
};
