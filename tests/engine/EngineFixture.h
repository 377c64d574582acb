// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real engine on the manual clock, with recording sinks. Solo games run through the real
// in-process server; network games talk to a recorder that answers nothing by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CInProcessDelivery.h"
#include "CManualClock.h"
#include "CRandom.h"
#include "GameEvents.h"
#include "IEventSink.h"
#include "ISoundSink.h"
#include "SessionInterfaces.h"

struct RecordingSink : IEventSink {
    struct Counters {
        int32_t score, credit;
        int colour;
    };
    struct Snapshot {
        std::vector<uint8_t> cells;
        int table;
    };
    std::vector<GameEventRecord> events;
    std::vector<TextEventRecord> texts;
    std::vector<Counters> counters;
    std::vector<Snapshot> snapshots;

    void RaiseEvent(const GameEventRecord& r) override { events.push_back(r); }
    void RaiseTextEvent(const TextEventRecord& r) override { texts.push_back(r); }
    void SetCounters(int32_t s, int32_t c, int colour) override { counters.push_back({s, c, colour}); }
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override {
        snapshots.push_back({std::vector<uint8_t>(cells, cells + SNAPSHOT_CELLS), table});
    }
    std::vector<GameEventRecord> OfType(GameEventType type) const;
    // Index of the first event of `type` at or after `from`, or -1.
    int IndexOf(GameEventType type, size_t from = 0) const;
    void Clear() {
        events.clear();
        texts.clear();
        counters.clear();
        snapshots.clear();
    }
};

struct RecordingSound : ISoundSink {
    std::vector<int> samples;
    void Play(int kind, int number) override {
        if (kind == PLAY_SAMPLE) samples.push_back(number);
    }
    int Count(int number) const;
};

// Records what the engine sends; in a solo game it passes everything on to the in-process
// delivery, so the real server answers.
struct RecordingLink : ISessionLink {
    ISessionLink* forward = nullptr;
    std::vector<GameMessage> games;
    std::vector<SnapshotMessage> snapshots;
    std::vector<ChatMessage> chats;

    void SendToServer(const uint8_t* data, size_t size, SendPriority priority) override;
    std::vector<GameMessage> OfKind(GameMessageKind kind) const;
};

class EngineTest : public ::testing::Test {
protected:
    CManualClock clock;
    CRandom random{7};
    RecordingSink sink;
    RecordingSound sound;
    RecordingLink link;
    CGameEngine engine{clock, random, sink, sound, nullptr};
    CGameServer server{random};
    CInProcessDelivery delivery{engine, server};

    // Solo start as the window does it: table 0, then the game.
    void StartSolo();
    // A message from the server.
    void Deliver(GameMessageKind kind, int32_t sender = 0, int32_t a = 0, int32_t b = 0,
                 int32_t c = 0, int32_t d = 0);
    void DeliverBytes(const uint8_t* data, size_t size) { engine.OnSessionMessage(data, size); }
    // Makes (bottom, middle, top) the falling piece, at column 3, row 0.
    void SetPiece(int32_t bottom, int32_t middle, int32_t top);
    // Steers the falling piece to `column` and drops it fast until it has landed.
    void DropAt(int column, int32_t bottom, int32_t middle, int32_t top);
    void Advance(uint64_t ms) { clock.Advance(ms); }
    // A column of alternating colours from `fromRow` down to the floor.
    void FillColumn(int column, int fromRow, int32_t first, int32_t second);
    int BlockCount() const { return static_cast<int>(engine.Blocks(engine.OwnTable()).size()); }
};
