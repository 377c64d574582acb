// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever players send and however they come and go: the server neither crashes nor
// spins, sends only well-formed messages to players it knows, never lets one player speak
// for another, and keeps at most one seat per player in a network game.
//
// Input: one set-up byte (bit 0 solo, the rest the table count), then steps until the
// bytes run out.
//   step 0: an arrival (id, name)               step 1: a departure (id)
//   step 2: a raw message (id, length, bytes)   step 3: a game message (id, kind, a, b, c)
//   step 4: a new round                         step 5: hosting again (set-up byte)
//   step 6: the game closed                     step 7: a snapshot or a chat line (id, ...)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

#include "CGameServer.h"
#include "CRandom.h"
#include "FuzzInput.h"

namespace {

constexpr int TABLES = TABLE_COUNT;

struct Model {
    bool solo = false;
    bool open = true;         // hosting; a closed game's seats are history until the next
    std::set<int32_t> known;  // players arrived and not gone, as the server saw them
    int32_t from = 0;         // the sender of the message being handled
};

class CCheckingTransport : public IServerTransport {
public:
    CCheckingTransport(const CGameServer& server, const Model& model) : server(server), model(model) {}

    void SendTo(int32_t playerId, const uint8_t* data, size_t size, SendPriority) override {
        FUZZ_CHECK(model.solo ? playerId == SOLO_PLAYER_ID
                              : model.known.count(playerId) != 0 || playerId == arriving);
        Check(data, size);
    }
    void SendToAll(const uint8_t* data, size_t size, SendPriority) override { Check(data, size); }

    int32_t arriving = 0;  // an arrival is answered before it is in the model

private:
    void Check(const uint8_t* data, size_t size) {
        const MessageType type = ValidMessageType(data, size);
        FUZZ_CHECK(type != 0);
        switch (type) {
            case MessageType::CHAT: {
                ChatMessage m;
                FUZZ_CHECK(size == CHAT_SIZE && ParseChat(data, size, m));
                FUZZ_CHECK(m.sender == model.from);
                break;
            }
            case MessageType::SNAPSHOT:
                FUZZ_CHECK(size == SNAPSHOT_SIZE);
                FUZZ_CHECK(data[4] == server.TableOf(model.from));
                break;
            case MessageType::GAME:
                FUZZ_CHECK(size == GAME_SIZE);
                break;
            case MessageType::PLAYER_INFO:
                FUZZ_CHECK(size == PLAYER_INFO_SIZE);
                break;
            default: FUZZ_CHECK(size == PLAYER_LEFT_SIZE); break;
        }
    }

    const CGameServer& server;
    const Model& model;
};

// Ids a transport might report: none, the solo player, a few players, anything.
int32_t PickId(CFuzzInput& in) {
    const uint8_t b = in.Byte();
    switch (b % 8) {
        case 0: return 0;
        case 1: return SOLO_PLAYER_ID;
        case 7: return in.Int();
        default: return b % 8;  // 2..6
    }
}

void Host(CGameServer& server, Model& model, uint8_t setup) {
    model.solo = (setup & 1) != 0;
    model.open = true;
    model.known.clear();
    server.HostGame("Fuzz", model.solo, 0, (setup >> 1) % (TABLES + 2) - 1, nullptr);
}

void Receive(CGameServer& server, Model& model, int32_t from, const uint8_t* data, size_t size) {
    model.from = from;
    server.OnReceive(from, data, size);
}

void Step(CGameServer& server, Model& model, CCheckingTransport& transport, CFuzzInput& in) {
    switch (in.Byte() % 8) {
        case 0: {
            const int32_t id = PickId(in);
            const std::string name = in.Text(in.Byte() % 20);
            const int32_t before = server.PlayerCount();
            transport.arriving = id;
            server.OnPlayerArrived(id, name);
            transport.arriving = 0;
            if (server.PlayerCount() > before) model.known.insert(id);
            break;
        }
        case 1: {
            const int32_t id = PickId(in);
            server.OnPlayerLeft(id);
            if (!model.solo) model.known.erase(id);
            break;
        }
        case 2: {
            const int32_t from = PickId(in);
            const std::vector<uint8_t> raw = in.Bytes(in.Byte());
            Receive(server, model, from, raw.empty() ? nullptr : raw.data(), raw.size());
            break;
        }
        case 3: {
            const int32_t from = PickId(in);
            GameMessage m;
            m.sender = PickId(in);  // never to be believed
            m.kind = static_cast<GameMessageKind>(in.Small());
            m.a = in.Small();
            m.b = in.Small();
            m.c = in.Small();
            const GameBytes bytes = BuildGame(m);
            Receive(server, model, from, bytes.data(), bytes.size());
            break;
        }
        case 4: server.StartRound(); break;
        case 5: Host(server, model, in.Byte()); break;
        case 6:
            server.CloseGame();
            if (!model.solo) {
                model.known.clear();
                model.open = false;
            }
            break;
        default: {
            const int32_t from = PickId(in);
            if (in.Byte() & 1) {
                SnapshotMessage m;
                m.table = in.Byte() % (TABLES + 1);
                const SnapshotBytes bytes = BuildSnapshot(m);
                Receive(server, model, from, bytes.data(), bytes.size());
            } else {
                ChatMessage m;
                m.sender = PickId(in);  // never to be believed either
                m.text = in.Text(in.Byte());
                const ChatBytes bytes = BuildChat(m);
                Receive(server, model, from, bytes.data(), bytes.size());
            }
            break;
        }
    }
}

void CheckState(const CGameServer& server, const Model& model) {
    FUZZ_CHECK(server.TableCount() >= 0 && server.TableCount() <= TABLES);
    if (model.solo) return;
    FUZZ_CHECK(server.PlayerCount() == static_cast<int32_t>(model.known.size()));
    if (!model.open) return;
    std::set<int32_t> seated;
    for (int t = 0; t < TABLES; ++t) {
        const int32_t id = server.SeatAt(t);
        if (id == 0) continue;
        FUZZ_CHECK(model.known.count(id) != 0);
        FUZZ_CHECK(seated.insert(id).second);
        FUZZ_CHECK(server.TableOf(id) == t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CRandom random(1);
    CGameServer server(random);
    Model model;
    CCheckingTransport transport(server, model);
    server.AttachTransport(&transport);
    server.SetCloseWait({});
    CFuzzInput in(data, size);
    Host(server, model, in.Byte());
    CheckState(server, model);
    while (!in.Empty()) {
        Step(server, model, transport, in);
        CheckState(server, model);
    }
    return 0;
}
