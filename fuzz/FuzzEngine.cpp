// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever a server sends, in whatever order, between the player's keys and the passing of
// time: the engine neither crashes nor reads outside its tables, and everything it sends
// back is a well-formed message.
//
// Input: one set-up byte, then steps until the bytes run out (at most MAX_STEPS).
//   set-up bit 0: already seated and playing (our id, a table, the start, a first piece)
//   set-up bit 1: a solo game instead of a network one; bits 4..7: our table
//   step 0: a raw message (length byte, bytes)       step 1: a game message (kind, sender, a..e)
//   step 2: time passes (byte * 20 ms)               step 3: a player action (action, a, b)
//   step 4: a window call (start, stop, pause, ...)  step 5: a snapshot (table, rows)
//   step 6: a player info message                    step 7: a chat message (sender, text)
#include <cstddef>
#include <cstdint>

#include "CGameEngine.h"
#include "CManualClock.h"
#include "CRandom.h"
#include "FuzzMessages.h"

namespace {

constexpr int32_t OUR_ID = 7;
// Steps read from one input: enough for a whole exchange of a round. (Rows pushed out of a
// full table no longer pile up, so many "Add 4 rows" cost no more than a few.)
constexpr int MAX_STEPS = 256;
constexpr int32_t OTHER_ID = 8;

// Every message the engine sends must be one the server can read, of exactly its size.
class CCheckingLink : public ISessionLink {
public:
    void SendToServer(const uint8_t* data, size_t size, SendPriority) override {
        const MessageType type = ValidMessageType(data, size);
        FUZZ_CHECK(type == MessageType::GAME || type == MessageType::CHAT ||
                   type == MessageType::SNAPSHOT);
        FUZZ_CHECK(size == (type == MessageType::GAME   ? GAME_SIZE
                            : type == MessageType::CHAT ? CHAT_SIZE
                                                        : SNAPSHOT_SIZE));
        if (type == MessageType::SNAPSHOT)
            FUZZ_CHECK(data[4] < TABLE_COUNT);
    }
};

class CCheckingSink : public IEventSink {
public:
    void RaiseEvent(const GameEventRecord&) override {}
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int creditColour) override {
        FUZZ_CHECK(creditColour >= 1 && creditColour <= 4);
    }
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override {
        FUZZ_CHECK(table >= 0 && table < TABLE_COUNT);
        for (uint8_t c : cells) FUZZ_CHECK(c == 0xFF || c < 31);
    }
};

class CCheckingSound : public ISoundSink {
public:
    void Play(int kind, int number) override {
        if (kind == PLAY_SAMPLE) FUZZ_CHECK(number >= 0 && number <= 30);
    }
};

// Senders a server might name: nobody, us, another player, the solo player, anything.
int32_t PickSender(CFuzzInput& in) {
    const uint8_t b = in.Byte();
    switch (b % 6) {
        case 0: return 0;
        case 1: return OUR_ID;
        case 2: return OTHER_ID;
        case 3: return SOLO_PLAYER_ID;
        case 4: return static_cast<int8_t>(b);
        default: return in.Int();
    }
}

void Deliver(CGameEngine& engine, const uint8_t* data, size_t size) {
    engine.OnSessionMessage(data, size);
}

void SendGame(CGameEngine& engine, int32_t sender, GameMessageKind kind, int32_t a = 0,
              int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0) {
    const GameBytes bytes = BuildGame(GameMessage{sender, kind, a, b, c, d, e});
    Deliver(engine, bytes.data(), bytes.size());
}

void SetUp(CGameEngine& engine, CCheckingLink& link, uint8_t setup) {
    const bool solo = (setup & 2) != 0;
    const int32_t table = setup >> 4;
    const int32_t us = solo ? SOLO_PLAYER_ID : OUR_ID;
    if (solo) {
        engine.SetSessionLink(&link);
        engine.SetSolo();
    } else {
        engine.SetNetworkSession(&link, "Fuzzer");
        const PlayerIdBytes id = BuildYourId(OUR_ID);
        Deliver(engine, id.data(), id.size());
    }
    if ((setup & 1) == 0) return;
    SendGame(engine, us, GameMessageKind::TABLE_TAKEN, table, TABLE_COUNT);
    SendGame(engine, 0, GameMessageKind::START);
    SendGame(engine, 0, GameMessageKind::FIRST_PIECE, 1, 2, 3, table);
}

void WindowCall(CGameEngine& engine, CFuzzInput& in) {
    switch (in.Byte() % 9) {
        case 0: engine.StartGame(); break;
        case 1: engine.StopGame(); break;
        case 2: engine.Pause(); break;
        case 3: engine.Resume(); break;
        case 4: engine.ClearTables(); break;
        case 5: engine.OnConnectionLost(); break;
        case 6: engine.CloseSession(); break;
        case 7: (void)engine.IsTopSpellDefensive(); break;
        default: engine.SetSolo(); break;
    }
}

void Step(CGameEngine& engine, CManualClock& clock, CFuzzInput& in) {
    switch (in.Byte() % 8) {
        case 0: {
            const std::vector<uint8_t> raw = in.Bytes(in.Byte());
            Deliver(engine, raw.empty() ? nullptr : raw.data(), raw.size());
            break;
        }
        case 1: {
            const auto kind = static_cast<GameMessageKind>(in.Small());
            const int32_t sender = PickSender(in);
            const int32_t a = in.Small(), b = in.Small(), c = in.Small(), d = in.Small();
            SendGame(engine, sender, kind, a, b, c, d, in.Small());
            break;
        }
        case 2: clock.Advance(uint64_t{in.Byte()} * 20); break;
        case 3: {
            const int32_t action = in.Small();
            const int32_t a = in.Small();
            engine.KeyAction(static_cast<PlayerAction>(action), a, in.Small());
            break;
        }
        case 4: WindowCall(engine, in); break;
        case 5: {
            const SnapshotBytes bytes = BuildSnapshot(FuzzedSnapshot(in));
            Deliver(engine, bytes.data(), bytes.size());
            break;
        }
        case 6: {
            PlayerInfoMessage m;
            m.playerId = PickSender(in);
            m.table = in.Small();
            m.newcomer = in.Small();
            m.name = in.Text(in.Byte() % 16);
            const PlayerInfoBytes bytes = BuildPlayerInfo(m);
            Deliver(engine, bytes.data(), bytes.size());
            break;
        }
        default: {
            ChatMessage m;
            m.sender = PickSender(in);
            m.text = in.Text(in.Byte());
            const ChatBytes bytes = BuildChat(m);
            Deliver(engine, bytes.data(), bytes.size());
            if (in.Byte() & 1)
                engine.SendChat(PlayerAction::CHAT, m.text);
            break;
        }
    }
}

void CheckState(const CGameEngine& engine) {
    const int32_t table = engine.OwnTable();
    FUZZ_CHECK(table >= -1 && table < TABLE_COUNT);
    if (engine.PieceActive()) {
        FUZZ_CHECK(engine.PieceColumn() >= 0 && engine.PieceColumn() < TABLE_COLUMNS);
    }
    FUZZ_CHECK(engine.FallPeriod() > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The clock outlives the engine: timers it still holds find no engine and do nothing.
    CManualClock clock;
    CRandom random(1);
    CCheckingSink events;
    CCheckingSound sound;
    CCheckingLink link;
    CFuzzInput in(data, size);
    {
        CGameEngine engine(clock, random, events, sound, nullptr);
        SetUp(engine, link, in.Byte());
        CheckState(engine);
        for (int step = 0; step < MAX_STEPS && !in.Empty(); ++step) {
            Step(engine, clock, in);
            CheckState(engine);
        }
        // Whatever was set going runs its course.
        clock.Advance(5000);
        CheckState(engine);
    }
    clock.Advance(60000);
    return 0;
}
