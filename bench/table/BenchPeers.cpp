// SPDX-License-Identifier: GPL-3.0-or-later
// The other players of a network game for the load table: a server on a free port of
// 127.0.0.1 with N headless players (real engines over the real transport) already seated.
// Prints "port=P" once it listens; when one more player (the program under measure) has
// joined, starts the round, and the engines play it, sending their tables as they go.
// Runs until killed. Usage: mivara-bench-peers N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CTimerService.h"
#include "CTransportClient.h"
#include "CTransportServer.h"

namespace {

using CNullScreen = CSilentEvents;  // the shared do-nothing sink

struct Peer {
    explicit Peer(int index)
        : random(static_cast<uint32_t>(index + 1)),
          engine(timers, random, screen, sound, nullptr),
          client(engine) {}
    ~Peer() { client.Close(); }
    CTimerService timers;
    CRandom random;
    CNullScreen screen;
    CSilentSound sound;
    CGameEngine engine;
    CTransportClient client;
};

}  // namespace

int main(int argc, char** argv) {
    const int peers = argc > 1 ? std::atoi(argv[1]) : 15;
    if (peers < 1 || peers > 15) {
        std::fprintf(stderr, "usage: mivara-bench-peers N (1..15)\n");
        return 2;
    }
    CRandom random(5);
    CGameServer server(random);
    std::string address;
    int port = 0;
    server.SetTransportFactory([&](IServerHandler& handler, const std::string& name,
                                   int32_t wanted) -> std::unique_ptr<IServerTransport> {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, name, wanted);
        if (t) address = t->LocalAddress(), port = t->Port();
        return t;
    });
    if (server.HostGame("Bench", false, ANY_FREE_PORT, peers + 1, nullptr) != 0) {
        std::fprintf(stderr, "mivara-bench-peers: cannot host\n");
        return 1;
    }
    std::vector<std::unique_ptr<Peer>> seated;
    for (int i = 0; i < peers; ++i) {
        auto p = std::make_unique<Peer>(i);
        const std::string name = "Peer" + std::to_string(i + 1);
        p->engine.SetNetworkSession(&p->client, name);
        std::promise<ConnectResult> done;
        p->client.Connect(address, name, [&done](ConnectResult r) { done.set_value(r); });
        if (done.get_future().get() != ConnectResult::Connected) {
            std::fprintf(stderr, "mivara-bench-peers: peer %d could not join\n", i + 1);
            return 1;
        }
        seated.push_back(std::move(p));
    }
    std::printf("port=%d\n", port);
    std::fflush(stdout);
    while (server.PlayerCount() <= peers) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A moment for the newcomer's greeting to settle before the round begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    server.StartRound();
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
