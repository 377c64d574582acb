// SPDX-License-Identifier: GPL-3.0-or-later
// A second program for the network play tests, which they kill outright:
//   netplay_peer player <address> <name>   joins as a real engine; prints "id <n>" once in
//   netplay_peer host <tables>             hosts a game; prints "address <host:port>";
//                                          reads "start" (a round) from its input
// Either ends when its input closes, so a test that dies takes its peers with it.
#include <future>
#include <iostream>
#include <string>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CTimerService.h"
#include "CTransportClient.h"
#include "CTransportServer.h"

namespace {

class CSilentScreen : public IEventSink {
public:
    void RaiseEvent(const GameEventRecord&) override {}
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
};

int RunPlayer(const std::string& address, const std::string& name) {
    CTimerService timers;
    CRandom random(99);
    CSilentScreen screen;
    CSilentSound sound;
    CGameEngine engine(timers, random, screen, sound, nullptr);
    CTransportClient client(engine);
    engine.SetNetworkSession(&client, name);
    std::promise<ConnectResult> done;
    if (!client.Connect(address, name, [&](ConnectResult r) { done.set_value(r); })) return 1;
    if (done.get_future().get() != ConnectResult::Connected) return 1;
    std::cout << "id " << client.PlayerId() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

int RunHost(int tables) {
    CRandom random(4321);
    CGameServer server(random);
    std::string address;
    server.SetTransportFactory([&](IServerHandler& handler, const std::string& name,
                                   int32_t port) -> std::unique_ptr<IServerTransport> {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, name, port);
        if (t) address = t->LocalAddress();
        return t;
    });
    if (server.HostGame("Netplay", false, ANY_FREE_PORT, tables, nullptr) != 0) return 1;
    std::cout << "address " << address << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "start") {
            server.StartRound();
            std::cout << "started" << std::endl;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "player" && argc == 4) return RunPlayer(argv[2], argv[3]);
    if (mode == "host" && argc == 3) return RunHost(std::stoi(argv[2]));
    std::cerr << "usage: netplay_peer player <address> <name> | host <tables>\n";
    return 2;
}
