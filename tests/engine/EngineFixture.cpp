/*
 * Recorders and helper steps for tests that run a real engine on a clock they move themselves. The
 * recorders keep what the engine raises, plays and sends, and the tests query them afterwards. The
 * EngineTest helpers act on the engine as a player or a server would, through key actions and
 * encoded messages.
 */
#include "EngineFixture.h"

std::vector<GameEventRecord> RecordingSink::OfType(GameEventType type) const {
    std::vector<GameEventRecord> out;
    for (const auto& e : events)
        if (e.type == type) out.push_back(e);
    return out;
}

// A `from` of -1, as an earlier failed search returns, converts to the largest size_t, so the
// search finds nothing and returns -1 again.
int RecordingSink::IndexOf(GameEventType type, size_t from) const {
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].type == type) return static_cast<int>(i);
    return -1;
}

int RecordingSound::Count(int number) const {
    int n = 0;
    for (int s : samples) n += s == number;
    return n;
}

void RecordingLink::SendToServer(const uint8_t* data, size_t size, SendPriority priority) {
    switch (ValidMessageType(data, size)) {
    case MessageType::SNAPSHOT: {
        SnapshotMessage m;
        if (ParseSnapshot(data, size, m)) snapshots.push_back(m);
        break;
    }
    case MessageType::CHAT: {
        ChatMessage m;
        if (ParseChat(data, size, m)) chats.push_back(m);
        break;
    }
    case MessageType::GAME: {
        GameMessage m;
        if (ParseGame(data, size, m)) games.push_back(m);
        break;
    }
    default:
        break;
    }
    // Types not listed above are passed on as well. Recording comes first, so a message is already
    // in the lists when the server gets it.
    if (forward) forward->SendToServer(data, size, priority);
}

std::vector<GameMessage> RecordingLink::OfKind(GameMessageKind kind) const {
    std::vector<GameMessage> out;
    for (const auto& m : games)
        if (m.kind == kind) out.push_back(m);
    return out;
}

// The server must be hosting and the whole path connected before the engine asks for its table,
// since that request already travels over the link.
void EngineTest::StartSolo() {
    server.HostGame("", true, 0, 1, nullptr);
    server.AttachTransport(&delivery);
    link.forward = &delivery;
    engine.SetSessionLink(&link);
    engine.SetSolo();
    engine.KeyAction(PlayerAction::TAKE_TABLE, 0);
    engine.StartGame();
}

void EngineTest::Deliver(GameMessageKind kind, int32_t sender, int32_t a, int32_t b, int32_t c,
                         int32_t d) {
    GameMessage m{sender, kind, a, b, c, d};
    // Encoded and handed over as bytes, so the engine's own parsing is part of the test.
    GameBytes bytes = BuildGame(m);
    engine.OnSessionMessage(bytes.data(), bytes.size());
}

void EngineTest::SetPiece(int32_t bottom, int32_t middle, int32_t top) {
    Deliver(GameMessageKind::FIRST_PIECE, 0, bottom, middle, top, engine.OwnTable());
}

void EngineTest::DropAt(int column, int32_t bottom, int32_t middle, int32_t top) {
    SetPiece(bottom, middle, top);
    while (engine.PieceColumn() < column) engine.KeyAction(PlayerAction::RIGHT);
    while (engine.PieceColumn() > column) engine.KeyAction(PlayerAction::LEFT);
    // Earlier drops have left landings in the record, so the loop waits for the count to change.
    size_t landed = sink.OfType(GameEventType::PIECE_LANDED).size();
    engine.KeyAction(PlayerAction::FAST_DROP, 0);
    for (int i = 0; i < 40 && sink.OfType(GameEventType::PIECE_LANDED).size() == landed; ++i)
        clock.Advance(static_cast<uint64_t>(engine.FallPeriod()));
    // Ends the fast drop, so that the next piece falls at its normal speed.
    engine.KeyAction(PlayerAction::FAST_DROP, 1);
}

// With fromRow 3 and colours 0 and 1, row 3 gets 0, row 4 gets 1, row 5 gets 0, so the column
// alone forms no line.
void EngineTest::FillColumn(int column, int fromRow, int32_t first, int32_t second) {
    for (int row = fromRow; row < TABLE_ROWS; ++row)
        engine.PlaceBlock(column, row, (row - fromRow) % 2 == 0 ? first : second);
}
