// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a received message: the type check and every parser agree on what the bytes
// are, a refused message leaves the parser's output alone, and what was read builds back
// into the same bytes (texts as far as their NUL, cut to their field).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzMessages.h"

namespace {

// The size a message of this type must at least have. A type without a case here gives 0, which
// CheckParsers takes as a failure, so a new message type needs its case before its messages can
// pass.
size_t SizeOf(MessageType type) {
    switch (type) {
        case MessageType::PLAYER_INFO:
            return PLAYER_INFO_SIZE;
        case MessageType::PLAYER_LEFT:
            return PLAYER_LEFT_SIZE;
        case MessageType::YOUR_ID:
            return YOUR_ID_SIZE;
        case MessageType::CHAT:
            return CHAT_SIZE;
        case MessageType::GAME:
            return GAME_SIZE;
        case MessageType::SNAPSHOT:
            return SNAPSHOT_SIZE;
        case MessageType::PLAYER_STATUS:
            return PLAYER_STATUS_SIZE;
        case MessageType::PLAYER_ROLE:
            return PLAYER_ROLE_SIZE;
        case MessageType::TABLE_EVENT:
            return TABLE_EVENT_SIZE;
        default: return 0;
    }
}

// A text field as the builder writes it: the text up to the first NUL, at most field - 1
// characters, then zeros.
bool CanonicalText(const uint8_t* built, const uint8_t* received, size_t field) {
    // The count stops at field - 1, which leaves the last byte for a NUL. With a field of 4,
    // received "abcd" gives n = 3 and must have been built as "abc" and a zero; received "a", NUL,
    // "xy" gives n = 1 and must have been built as "a" and three zeros.
    size_t n = 0;
    while (n < field - 1 && received[n] != 0) ++n;
    if (std::memcmp(built, received, n) != 0) return false;
    // What was received after the NUL is not compared: a sender may leave anything there, but the
    // builder must write zeros.
    for (size_t i = n; i < field; ++i)
        if (built[i] != 0) return false;
    return true;
}

template <typename Bytes>
bool SameBytes(const Bytes& built, const uint8_t* data, size_t from, size_t to) {
    // Compares bytes from up to, but not including, to; both buffers must reach that far.
    return std::memcmp(built.data() + from, data + from, to - from) == 0;
}

// The parsers on the received bytes.
void CheckParsers(const uint8_t* data, size_t size) {
    const MessageType type = ValidMessageType(data, size);
    // SizeOf must know each type the check lets through; this also keeps the SizeOf(type) - 1
    // below from wrapping.
    FUZZ_CHECK(type == MessageType::NONE || SizeOf(type) != 0);
    if (type != MessageType::NONE) {
        FUZZ_CHECK(size >= SizeOf(type));
        // One byte less must be refused, which together with the line above pins the smallest
        // accepted size to SizeOf exactly. Longer input may still be valid.
        FUZZ_CHECK(ValidMessageType(data, SizeOf(type) - 1) == MessageType::NONE);
    }

    // Marker values that a refusing parser must leave in place; each parser below is tried the
    // same way, on every input, whatever its type.
    PlayerInfoMessage info;
    info.playerId = 12345;
    info.name = "untouched";
    FUZZ_CHECK(ParsePlayerInfo(data, size, info) == (type == MessageType::PLAYER_INFO));
    if (type == MessageType::PLAYER_INFO) {
        FUZZ_CHECK(info.name.size() <= PLAYER_NAME_FIELD);
        const PlayerInfoBytes b = BuildPlayerInfo(info);
        // The name lies in bytes 8 to 21 and is left out here, because received bytes after its
        // NUL need not come back. CanonicalText checks that part by its own rule.
        FUZZ_CHECK(SameBytes(b, data, 0, 8) && SameBytes(b, data, 22, PLAYER_INFO_SIZE));
        FUZZ_CHECK(CanonicalText(b.data() + 8, data + 8, PLAYER_NAME_FIELD));
    } else {
        FUZZ_CHECK(info.playerId == 12345 && info.name == "untouched");
    }

    // Two messages of the same layout, checked by one loop. At most one row can match the type, so
    // the other parser must refuse the same bytes.
    const struct {
        MessageType type;
        bool (*parse)(const uint8_t*, size_t, PlayerIdMessage&);
        PlayerIdBytes (*build)(int32_t);
    } idMessages[] = {{MessageType::PLAYER_LEFT, ParsePlayerLeft, BuildPlayerLeft},
                      {MessageType::YOUR_ID, ParseYourId, BuildYourId}};
    for (const auto& kind : idMessages) {
        // Made anew for each row, so that an id read by one parser cannot pass for the marker of
        // the next.
        PlayerIdMessage id;
        id.playerId = 12345;
        FUZZ_CHECK(kind.parse(data, size, id) == (type == kind.type));
        if (type == kind.type)
            FUZZ_CHECK(SameBytes(kind.build(id.playerId), data, 0, SizeOf(kind.type)));
        else
            FUZZ_CHECK(id.playerId == 12345);
    }

    ChatMessage chat;
    chat.sender = 12345;
    chat.text = "untouched";
    FUZZ_CHECK(ParseChat(data, size, chat) == (type == MessageType::CHAT));
    if (type == MessageType::CHAT) {
        FUZZ_CHECK(chat.text.size() <= CHAT_TEXT_FIELD);
        const ChatBytes b = BuildChat(chat);
        // The bytes before the text must match exactly; the text itself may differ after its NUL.
        FUZZ_CHECK(SameBytes(b, data, 0, 8));
        FUZZ_CHECK(CanonicalText(b.data() + 8, data + 8, CHAT_TEXT_FIELD));
    } else {
        FUZZ_CHECK(chat.sender == 12345 && chat.text == "untouched");
    }

    GameMessage game;
    // Only e gets a marker; the check on kind below relies on a new GameMessage starting with kind
    // 0.
    game.e = 12345;
    FUZZ_CHECK(ParseGame(data, size, game) == (type == MessageType::GAME));
    if (type == MessageType::GAME)
        FUZZ_CHECK(SameBytes(BuildGame(game), data, 0, GAME_SIZE));
    else
        FUZZ_CHECK(game.e == 12345 && game.kind == 0);

    SnapshotMessage snapshot;
    // As with the game message, one field is marked and rowHigh counts on its initial zeros. There
    // is no text here, so an accepted snapshot must build back byte for byte.
    snapshot.table = 99;
    FUZZ_CHECK(ParseSnapshot(data, size, snapshot) == (type == MessageType::SNAPSHOT));
    if (type == MessageType::SNAPSHOT)
        FUZZ_CHECK(SameBytes(BuildSnapshot(snapshot), data, 0, SNAPSHOT_SIZE));
    else
        FUZZ_CHECK(snapshot.table == 99 && snapshot.rowHigh[0] == 0);
}

// The other way: any values, texts with any bytes and of any length, built and read back.
void CheckBuilders(const uint8_t* data, size_t size) {
    CFuzzInput in(data, size);
    // The text expected back after a build and a parse. Without a NUL, find gives npos and the
    // minimum is field - 1: 20 characters in a field of 14 come back as 13. A NUL in first place
    // gives an empty text.
    const auto textOf = [](const std::string& s, size_t field) {
        return s.substr(0, std::min(s.find('\0'), field - 1));
    };

    PlayerInfoMessage info;
    info.playerId = in.Int();
    // Up to 31 characters, more than the name field holds, so the cut is exercised as well as the
    // short names.
    info.name = in.Text(in.Byte() % 32);
    info.table = in.Int();
    info.newcomer = in.Int();
    const PlayerInfoBytes infoBytes = BuildPlayerInfo(info);
    PlayerInfoMessage infoBack;
    FUZZ_CHECK(ValidMessageType(infoBytes.data(), infoBytes.size()) == MessageType::PLAYER_INFO);
    FUZZ_CHECK(ParsePlayerInfo(infoBytes.data(), infoBytes.size(), infoBack));
    FUZZ_CHECK(infoBack.playerId == info.playerId && infoBack.table == info.table &&
               infoBack.newcomer == info.newcomer &&
               infoBack.name == textOf(info.name, PLAYER_NAME_FIELD));

    ChatMessage chat;
    chat.sender = in.Int();
    chat.text = in.Text(in.Byte());
    const ChatBytes chatBytes = BuildChat(chat);
    ChatMessage chatBack;
    FUZZ_CHECK(ParseChat(chatBytes.data(), chatBytes.size(), chatBack));
    FUZZ_CHECK(chatBack.sender == chat.sender && chatBack.text == textOf(chat.text, CHAT_TEXT_FIELD));

    const int32_t id = in.Int();
    PlayerIdMessage idBack;
    const PlayerIdBytes leftBytes = BuildPlayerLeft(id);
    FUZZ_CHECK(ParsePlayerLeft(leftBytes.data(), leftBytes.size(), idBack) && idBack.playerId == id);
    // The layout is the same, so only the type in the message can make this parser refuse it.
    FUZZ_CHECK(!ParseYourId(leftBytes.data(), leftBytes.size(), idBack));
    const PlayerIdBytes yourBytes = BuildYourId(id);
    FUZZ_CHECK(ParseYourId(yourBytes.data(), yourBytes.size(), idBack) && idBack.playerId == id);

    // Inside braces the calls run from left to right, so the same input always fills the same
    // fields; as function arguments their order would be open. The kind may be any number and must
    // still come back unchanged.
    GameMessage game{
        in.Int(), static_cast<GameMessageKind>(in.Int()), in.Int(), in.Int(), in.Int(), in.Int(),
        in.Int()};
    const GameBytes gameBytes = BuildGame(game);
    GameMessage gameBack;
    FUZZ_CHECK(ParseGame(gameBytes.data(), gameBytes.size(), gameBack));
    FUZZ_CHECK(gameBack.sender == game.sender && gameBack.kind == game.kind &&
               gameBack.a == game.a && gameBack.b == game.b && gameBack.c == game.c &&
               gameBack.d == game.d && gameBack.e == game.e);

    const SnapshotMessage snapshot = FuzzedSnapshot(in);
    const SnapshotBytes snapshotBytes = BuildSnapshot(snapshot);
    SnapshotMessage snapshotBack;
    FUZZ_CHECK(ParseSnapshot(snapshotBytes.data(), snapshotBytes.size(), snapshotBack));
    // The sizeof takes in the whole row arrays, so each row must come back, not just the first.
    FUZZ_CHECK(snapshotBack.table == snapshot.table &&
               std::memcmp(snapshotBack.rowHigh, snapshot.rowHigh, sizeof snapshot.rowHigh) == 0 &&
               std::memcmp(snapshotBack.rowLow, snapshot.rowLow, sizeof snapshot.rowLow) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty message is passed as nullptr, so the type check and the parsers must cope with a
    // null pointer when the size is 0.
    CheckParsers(size == 0 ? nullptr : data, size);
    CheckBuilders(data, size);
    return 0;
}
