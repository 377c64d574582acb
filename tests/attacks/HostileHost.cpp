// SPDX-License-Identifier: GPL-3.0-or-later
// A host that turns on the players who joined it, for the hostile-host run (make attacks):
//   hostile_host <tables>    hosts a game on a free port of 127.0.0.1; prints "address H:P"
// then reads commands from its input: "start" starts a round; "flood KIND N" sends every
// player N messages of KIND (info, chat, snapshot, table-event, taken, spell) at 3000 a second and
// prints "flooded". Ends when its input closes.
#include <iostream>
#include <string>
#include <vector>

#include "CGameServer.h"
#include "FloodCommands.h"
#include "SpellCatalogue.h"
#include "CTransportServer.h"

namespace {

std::vector<uint8_t> Message(const std::string& kind, int i) {
    const auto bytes = [](const auto& b) { return std::vector<uint8_t>(b.begin(), b.end()); };
    if (kind == "info") return bytes(BuildPlayerInfo(PlayerInfoMessage{1000 + i, "Ghost" + std::to_string(i), -1, 1}));
    if (kind == "chat") return bytes(BuildChat(ChatMessage{1000, "flood line " + std::to_string(i)}));
    if (kind == "snapshot") {
        SnapshotMessage s;
        s.table = static_cast<uint8_t>(i % 2);
        for (uint32_t& row : s.rowHigh) row = static_cast<uint32_t>(i) * 2654435761u;
        return bytes(BuildSnapshot(s));
    }
    if (kind == "table-event") {
        TableEventMessage e;
        e.table = static_cast<uint8_t>(i % 2);
        e.kind = TABLE_EVENT_COUNTERS;
        e.a[0] = i;
        return bytes(BuildTableEvent(e));
    }
    if (kind == "spell")  // Add Four Rows on every table, the player's own among them
        return bytes(BuildGame(GameMessage{1, GameMessageKind::APPLY_SPELL, static_cast<int32_t>(SpellKind::ADD_FOUR_ROWS)}));
    if (kind == "taken") return bytes(BuildGame(GameMessage{1, GameMessageKind::TABLE_TAKEN, i % 2, 1000 + i}));
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hostile_host <tables>\n";
        return 2;
    }
    CRandom random(4321);
    CGameServer server(random);
    CTransportServer* transport = nullptr;
    std::string address;
    server.SetTransportFactory([&](IServerHandler& handler, const std::string& name,
                                   int32_t port) -> std::unique_ptr<IServerTransport> {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, name, port);
        if (t) address = t->LocalAddress();
        transport = t.get();
        return t;
    });
    if (server.HostGame("Hostile", false, ANY_FREE_PORT, std::stoi(argv[1]), nullptr) != 0 || !transport) return 1;
    std::cout << "address " << address << std::endl;
    ReadFloodCommands(
        Message, [&](const std::vector<uint8_t>& m) { transport->SendToAll(m.data(), m.size(), SendPriority::Normal); },
        [&](const std::string& line) {
            if (line != "start") return;
            server.StartRound();
            std::cout << "started" << std::endl;
        });
    return 0;
}
