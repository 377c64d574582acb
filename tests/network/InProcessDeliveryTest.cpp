// SPDX-License-Identifier: GPL-3.0-or-later
// The solo game's in-process wire between an engine stand-in and the real server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGameServer.h"
#include "CInProcessDelivery.h"
#include "CRandom.h"

namespace {

// Records what reaches the engine; like the real one, it may send again from inside a
// received message (a spell that overflows the table sends GM_OUT at once).
class FakeEngine : public ISessionHandler {
public:
    // Stores a copy before sending anything, so `received` stays in order of arrival even when
    // Send leads back into this method. The nesting ends because what comes back for an OUT is not
    // a spell.
    void OnSessionMessage(const uint8_t* data, size_t size) override {
        received.emplace_back(data, data + size);
        GameMessage m;
        if (outOnSpell && ParseGame(data, size, m) && m.kind == GameMessageKind::APPLY_SPELL)
            Send(GameMessageKind::OUT);
    }
    // Answers may already have been recorded when this returns, since the link delivers within the
    // call. `link` must be set first.
    void Send(GameMessageKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
        const GameBytes bytes = BuildGame(GameMessage{0, kind, a, b, c, 0, 0});
        link->SendToServer(bytes.data(), bytes.size(), SendPriority::High);
    }
    // One string per game message, as "kind sender a b c d": "6 10 0 1 0 0" is kind 6 from sender
    // 10 with b = 1. Messages that do not parse as game messages are left out, so the list can be
    // shorter than `received`.
    std::vector<std::string> Games() const {
        std::vector<std::string> out;
        for (const auto& r : received) {
            GameMessage m;
            if (ParseGame(r.data(), r.size(), m))
                out.push_back(std::to_string(Code(m.kind)) + " " + std::to_string(m.sender) + " " +
                              std::to_string(m.a) + " " + std::to_string(m.b) + " " +
                              std::to_string(m.c) + " " + std::to_string(m.d));
        }
        return out;
    }
    // Not owned; the fixture points it at its delivery.
    ISessionLink* link = nullptr;
    bool outOnSpell = false;
    std::vector<std::vector<uint8_t>> received;
};

class InProcessDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The delivery takes the engine in its constructor, so the engine can only learn of the
        // delivery afterwards.
        engine.link = &delivery;
        server.AttachTransport(&delivery);
        ASSERT_EQ(server.HostGame("", true, 0, 1, nullptr), 0);
    }
    // Members are built in the order declared: the server needs `random`, and the delivery needs
    // both engine and server. The fixed 3 keeps runs repeatable.
    CRandom random{3};
    CGameServer server{random};
    FakeEngine engine;
    CInProcessDelivery delivery{engine, server};
};

TEST_F(InProcessDeliveryTest, TheSoloStartIsAnsweredBeforeEachSendReturns) {
    engine.Send(GameMessageKind::TAKE_TABLE, 0);
    EXPECT_EQ(engine.Games(), std::vector<std::string>{"6 10 0 1 0 0"});
    engine.Send(GameMessageKind::REQUEST_PIECE, 0);
    // No waiting here or below: the answer must be there as soon as Send returns. The size is
    // asserted because the next lines index the second message.
    ASSERT_EQ(engine.received.size(), 2u);
    GameMessage piece;
    ASSERT_TRUE(ParseGame(engine.received[1].data(), engine.received[1].size(), piece));
    EXPECT_EQ(piece.kind, GameMessageKind::FIRST_PIECE);
    EXPECT_EQ(piece.d, 0);
    EXPECT_EQ(server.SeatAt(0), SOLO_PLAYER_ID);
}

TEST_F(InProcessDeliveryTest, SnapshotsComeBackUnchangedAndChatNeverTravels) {
    engine.Send(GameMessageKind::TAKE_TABLE, 0);
    engine.received.clear();
    SnapshotMessage snap;
    // Different values in the two halves, so that swapping them would show.
    snap.rowHigh[14] = 0xFFFFFFFF;
    snap.rowLow[14] = 7;
    const SnapshotBytes bytes = BuildSnapshot(snap);
    delivery.SendToServer(bytes.data(), bytes.size(), SendPriority::Low);
    ASSERT_EQ(engine.received.size(), 1u);
    // Compares raw bytes, so a snapshot rebuilt with any difference fails.
    EXPECT_EQ(engine.received[0], std::vector<uint8_t>(bytes.begin(), bytes.end()));

    engine.received.clear();
    ChatMessage line;
    line.text = "hello";
    const ChatBytes chat = BuildChat(line);
    delivery.SendToServer(chat.data(), chat.size(), SendPriority::High);
    delivery.SendToAll(chat.data(), chat.size(), SendPriority::High);
    const PlayerIdBytes left = BuildPlayerLeft(SOLO_PLAYER_ID);
    // A notice of the player's own departure must not reach the engine either, just like chat in
    // both directions.
    delivery.SendTo(SOLO_PLAYER_ID, left.data(), left.size(), SendPriority::Normal);
    EXPECT_TRUE(engine.received.empty());
}

TEST_F(InProcessDeliveryTest, AnEngineSendingFromInsideAnAnswerIsServedAtOnce) {
    engine.Send(GameMessageKind::TAKE_TABLE, 0);
    // Drops the answer to TAKE_TABLE, so the list below starts with the cast.
    engine.received.clear();
    engine.outOnSpell = true;
    // The calls nest: the cast delivers kind 19, the engine sends its OUT from inside that
    // delivery, and both 11s arrive before control returns to the cast, which then sends kind 20.
    // A delivery that queued the OUT until the cast was done would put the 20 ahead of the 11s.
    engine.Send(GameMessageKind::CAST, 9, TARGET_AUTO, 1);
    const std::vector<std::string> order = {
        "19 10 9 1 0 0",    // the spell, which overflows the table
        "11 10 0 10 0 0",   // the out sent from inside it
        "11 10 1 0 0 0",
        "20 10 9 10 10 0",  // the cast's announcement completes afterwards
    };
    EXPECT_EQ(engine.Games(), order);
}

}  // namespace
