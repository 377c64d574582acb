// SPDX-License-Identifier: GPL-3.0-or-later
// A player who turns on a room, for room-flood.sh (make attacks):
//   hostile_player <host:port> <name>   joins, asks for a table; prints "joined"
// then reads "flood KIND N" from its input: sends the server N messages of KIND (table,
// snapshot, chat, out) at 3000 a second and prints "flooded". Ends when its input closes.
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "CTransportClient.h"
#include "FloodCommands.h"

namespace {

class CDeafHandler : public ISessionHandler {
public:
    void OnSessionMessage(const uint8_t*, size_t) override {}
};

std::vector<uint8_t> Message(const std::string& kind, int i) {
    const auto bytes = [](const auto& b) { return std::vector<uint8_t>(b.begin(), b.end()); };
    if (kind == "table") return bytes(BuildGame(GameMessage{0, GameMessageKind::REQUEST_TABLE}));
    if (kind == "out") return bytes(BuildGame(GameMessage{0, GameMessageKind::OUT}));
    if (kind == "chat") return bytes(BuildChat(ChatMessage{0, "flood line " + std::to_string(i)}));
    if (kind == "snapshot") {
        SnapshotMessage s;
        for (uint32_t& row : s.rowHigh) row = static_cast<uint32_t>(i) * 2654435761u;
        return bytes(BuildSnapshot(s));
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hostile_player <host:port> <name>\n";
        return 2;
    }
    CDeafHandler deaf;
    CTransportClient client(deaf);
    std::promise<ConnectResult> done;
    if (!client.Connect(argv[1], argv[2], [&](ConnectResult r) { done.set_value(r); })) return 1;
    if (done.get_future().get() != ConnectResult::Connected) return 1;
    const std::vector<uint8_t> ask = Message("table", 0);
    client.SendToServer(ask.data(), ask.size(), SendPriority::High);
    std::cout << "joined" << std::endl;
    ReadFloodCommands(
        Message, [&](const std::vector<uint8_t>& m) { client.SendToServer(m.data(), m.size(), SendPriority::Normal); },
        [](const std::string&) {});
    return 0;
}
