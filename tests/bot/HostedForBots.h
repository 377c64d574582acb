#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "CGameServer.h"
#include "CTransportServer.h"

// A game hosted on a free loopback port for computer players to join; its port, 0 when it
// could not be hosted.
inline uint16_t HostForBots(CGameServer& server, const std::string& name, int32_t tables) {
    uint16_t port = 0;
    server.SetTransportFactory([&port](IServerHandler& handler, const std::string& n, int32_t) {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, n, ANY_FREE_PORT);
        if (t) port = t->Port();
        return std::unique_ptr<IServerTransport>(std::move(t));
    });
    server.SetCloseWait([](uint32_t) {});
    return server.HostGame(name, false, ANY_FREE_PORT, tables, nullptr) == 0 ? port : 0;
}
