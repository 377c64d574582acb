/*
 * Turns message structs into fixed-size byte buffers and back, at explicit offsets rather than by
 * copying the structs, so neither padding nor the host's byte order reaches the wire. Each builder
 * starts from a zeroed buffer and fills in the type number first. Each parser finishes its checks
 * before it touches its output, so a false return leaves the caller's struct as it was.
 * ValidMessageType serves a receiver that does not know the type yet. Nothing here keeps state
 * between calls.
 */
#include "WireMessages.h"

#include <algorithm>
#include <cstring>

namespace {

// Lowest byte first on any host, and byte by byte because some fields start at unaligned offsets
// such as 5 and 22. 300 becomes 2C 01 00 00; a negative int32 arrives as its two's complement
// bits, so -1 becomes FF FF FF FF.
void PutInt(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

// Each byte is widened to uint32_t before its shift: as a promoted int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t GetUint(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

int32_t GetInt(const uint8_t* at) { return static_cast<int32_t>(GetUint(at)); }

// Cuts the text to field - 1 bytes so that at least one zero ends it, and zeroes the whole
// remainder. `field` must be at least 1, or field - 1 would wrap round.
void PutText(uint8_t* at, size_t field, const std::string& text) {
    const size_t n = std::min(text.size(), field - 1);
    std::memcpy(at, text.data(), n);
    std::memset(at + n, 0, field - n);
}

// The search is bounded by the field: text without a terminator yields the whole field, and no
// byte after it is read.
std::string GetText(const uint8_t* at, size_t field) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(at, 0, field));
    return std::string(reinterpret_cast<const char*>(at), end ? end - at : field);
}

// The size is compared before the type is read, which relies on `needed` covering the 4 type
// bytes. A longer message passes and its extra bytes are ignored.
bool IsType(const uint8_t* data, size_t size, MessageType type, size_t needed) {
    return data != nullptr && size >= needed && GetInt(data) == type;
}

void PutType(uint8_t* at, MessageType type) {
    PutInt(at, Code(type));
}

// Both id messages are a type followed by an id at byte 4, so only the type number tells them
// apart.
PlayerIdBytes BuildIdMessage(MessageType type, int32_t playerId) {
    PlayerIdBytes b{};
    PutType(&b[0], type);
    PutInt(&b[4], playerId);
    return b;
}

}  // namespace

MessageType ValidMessageType(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 4)
        return MessageType::NONE;
    const auto type = static_cast<MessageType>(GetInt(data));
    size_t needed = 0;
    switch (type) {
        case MessageType::PLAYER_INFO:
            needed = PLAYER_INFO_SIZE;
            break;
        case MessageType::PLAYER_LEFT:
            needed = PLAYER_LEFT_SIZE;
            break;
        case MessageType::YOUR_ID:
            needed = YOUR_ID_SIZE;
            break;
        case MessageType::CHAT:
            needed = CHAT_SIZE;
            break;
        case MessageType::GAME:
            needed = GAME_SIZE;
            break;
        case MessageType::SNAPSHOT:
            needed = SNAPSHOT_SIZE;
            break;
        case MessageType::PLAYER_STATUS:
            needed = PLAYER_STATUS_SIZE;
            break;
        case MessageType::PLAYER_ROLE:
            needed = PLAYER_ROLE_SIZE;
            break;
        case MessageType::TABLE_EVENT:
            needed = TABLE_EVENT_SIZE;
            break;
        // A number without a case has no size to be held to, so it gets the same answer as a
        // message that is too short.
        default:
            return MessageType::NONE;
    }
    return size >= needed ? type : MessageType::NONE;
}

PlayerInfoBytes BuildPlayerInfo(const PlayerInfoMessage& m) {
    PlayerInfoBytes b{};
    PutType(&b[0], MessageType::PLAYER_INFO);
    PutInt(&b[4], m.playerId);
    PutText(&b[8], PLAYER_NAME_FIELD, m.name);
    PutInt(&b[22], m.table);
    PutInt(&b[26], m.newcomer);
    return b;
}

PlayerIdBytes BuildPlayerLeft(int32_t playerId) {
    return BuildIdMessage(MessageType::PLAYER_LEFT, playerId);
}
PlayerIdBytes BuildYourId(int32_t playerId) {
    return BuildIdMessage(MessageType::YOUR_ID, playerId);
}

ChatBytes BuildChat(const ChatMessage& m) {
    ChatBytes b{};
    PutType(&b[0], MessageType::CHAT);
    PutInt(&b[4], m.sender);
    PutText(&b[8], CHAT_TEXT_FIELD, m.text);
    return b;
}

GameBytes BuildGame(const GameMessage& m) {
    GameBytes b{};
    const int32_t fields[] = {
        Code(MessageType::GAME), m.sender, Code(m.kind), m.a, m.b, m.c, m.d, m.e};
    // Eight int32 fields back to back, so field i lands at byte 4 * i: the kind at 8, a at 12, e
    // at 28. ParseGame reads these same offsets, so the order of the list is the wire layout.
    for (size_t i = 0; i < 8; ++i) PutInt(&b[i * 4], fields[i]);
    return b;
}

SnapshotBytes BuildSnapshot(const SnapshotMessage& m) {
    SnapshotBytes b{};
    PutType(&b[0], MessageType::SNAPSHOT);
    b[4] = m.table;
    // Row r takes four bytes from 5 + 4 * r and one more at 65 + r: row 2 lies at 13..16 and 67.
    // The four-byte run has room for exactly 15 rows before it would reach the low bytes.
    for (int r = 0; r < SNAPSHOT_ROWS; ++r) {
        PutInt(&b[5 + r * 4], m.rowHigh[r]);
        b[65 + r] = m.rowLow[r];
    }
    return b;
}

bool ParsePlayerInfo(const uint8_t* data, size_t size, PlayerInfoMessage& out) {
    if (!IsType(data, size, MessageType::PLAYER_INFO, PLAYER_INFO_SIZE))
        return false;
    out.playerId = GetInt(data + 4);
    out.name = GetText(data + 8, PLAYER_NAME_FIELD);
    out.table = GetInt(data + 22);
    out.newcomer = GetInt(data + 26);
    return true;
}

bool ParsePlayerLeft(const uint8_t* data, size_t size, PlayerIdMessage& out) {
    if (!IsType(data, size, MessageType::PLAYER_LEFT, PLAYER_LEFT_SIZE))
        return false;
    out.playerId = GetInt(data + 4);
    return true;
}

bool ParseYourId(const uint8_t* data, size_t size, PlayerIdMessage& out) {
    if (!IsType(data, size, MessageType::YOUR_ID, YOUR_ID_SIZE))
        return false;
    out.playerId = GetInt(data + 4);
    return true;
}

bool ParseChat(const uint8_t* data, size_t size, ChatMessage& out) {
    if (!IsType(data, size, MessageType::CHAT, CHAT_SIZE))
        return false;
    out.sender = GetInt(data + 4);
    out.text = GetText(data + 8, CHAT_TEXT_FIELD);
    return true;
}

// Checks type and size only: the kind is cast as received and may match no enumerator, so whoever
// switches on it has to allow for that.
bool ParseGame(const uint8_t* data, size_t size, GameMessage& out) {
    if (!IsType(data, size, MessageType::GAME, GAME_SIZE))
        return false;
    out.sender = GetInt(data + 4);
    out.kind = static_cast<GameMessageKind>(GetInt(data + 8));
    out.a = GetInt(data + 12);
    out.b = GetInt(data + 16);
    out.c = GetInt(data + 20);
    out.d = GetInt(data + 24);
    out.e = GetInt(data + 28);
    return true;
}

bool ParseSnapshot(const uint8_t* data, size_t size, SnapshotMessage& out) {
    if (!IsType(data, size, MessageType::SNAPSHOT, SNAPSHOT_SIZE))
        return false;
    out.table = data[4];
    for (int r = 0; r < SNAPSHOT_ROWS; ++r) {
        out.rowHigh[r] = GetUint(data + 5 + r * 4);
        out.rowLow[r] = data[65 + r];
    }
    return true;
}

PlayerStatusBytes BuildPlayerStatus(const PlayerStatusMessage& m) {
    PlayerStatusBytes b{};
    PutType(&b[0], MessageType::PLAYER_STATUS);
    PutInt(&b[4], m.playerId);
    PutInt(&b[8], static_cast<int32_t>(m.status));
    return b;
}

bool ParsePlayerStatus(const uint8_t* data, size_t size, PlayerStatusMessage& out) {
    if (ValidMessageType(data, size) != MessageType::PLAYER_STATUS)
        return false;
    const int32_t status = GetInt(data + 8);
    // A range check, which is right only while Back is the lowest status, Lost the highest and no
    // number between them is unused.
    if (status < static_cast<int32_t>(PlayerLinkStatus::Back) || status > static_cast<int32_t>(PlayerLinkStatus::Lost))
        return false;
    out.playerId = GetInt(data + 4);
    out.status = static_cast<PlayerLinkStatus>(status);
    return true;
}

PlayerRoleBytes BuildPlayerRole(const PlayerRoleMessage& m) {
    PlayerRoleBytes b{};
    PutType(&b[0], MessageType::PLAYER_ROLE);
    PutInt(&b[4], m.playerId);
    PutInt(&b[8], static_cast<int32_t>(m.role));
    return b;
}

TableEventBytes BuildTableEvent(const TableEventMessage& m) {
    TableEventBytes b{};
    PutInt(&b[0], Code(MessageType::TABLE_EVENT));
    b[4] = m.table;
    b[5] = m.kind;
    // Bytes 6 and 7 are never set and go out as zero; the five arguments follow at 8, 12, 16, 20
    // and 24.
    for (int i = 0; i < 5; ++i) PutInt(&b[8 + 4 * i], m.a[i]);
    return b;
}

bool ParseTableEvent(const uint8_t* data, size_t size, TableEventMessage& out) {
    if (ValidMessageType(data, size) != MessageType::TABLE_EVENT) return false;
    out.table = data[4];
    out.kind = data[5];
    for (int i = 0; i < 5; ++i) out.a[i] = GetInt(data + 8 + 4 * i);
    return true;
}

bool ParsePlayerRole(const uint8_t* data, size_t size, PlayerRoleMessage& out) {
    if (ValidMessageType(data, size) != MessageType::PLAYER_ROLE)
        return false;
    const int32_t role = GetInt(data + 8);
    // Accepts exactly these two roles, so a role added to the enum is refused here until it is
    // listed.
    if (role != static_cast<int32_t>(PlayerRole::Player) && role != static_cast<int32_t>(PlayerRole::Watcher))
        return false;
    out.playerId = GetInt(data + 4);
    out.role = static_cast<PlayerRole>(role);
    return true;
}
