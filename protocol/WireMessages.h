// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages engines and the game server exchange. All integers little-endian, records
// packed. Both sides check a message's type and size before reading it: a message shorter
// than its type's size, or of a type not listed here, is ignored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "NamedNumber.h"
#include "TableGeometry.h"

// The type of a message, its first int32.
enum class MessageType : int32_t {
    NONE = 0,  // not a message this program knows (never sent)
    PLAYER_INFO = 2,
    PLAYER_LEFT = 3,
    YOUR_ID = 4,
    CHAT = 5,
    GAME = 6,
    SNAPSHOT = 8,
    // Our own additions, far from the others: a program that does not know them ignores them.
    PLAYER_STATUS = 40,
    PLAYER_ROLE = 41,
    TABLE_EVENT = 42,
};
template <>
struct IsNamedNumber<MessageType> : std::true_type {};

constexpr size_t PLAYER_INFO_SIZE = 30;
constexpr size_t PLAYER_LEFT_SIZE = 8;
constexpr size_t YOUR_ID_SIZE = 8;
constexpr size_t CHAT_SIZE = 158;
constexpr size_t GAME_SIZE = 32;
constexpr size_t SNAPSHOT_SIZE = 80;
constexpr size_t PLAYER_STATUS_SIZE = 12;
constexpr size_t PLAYER_ROLE_SIZE = 12;
constexpr size_t TABLE_EVENT_SIZE = 28;

constexpr size_t PLAYER_NAME_FIELD = 14;  // 13 characters and a NUL
constexpr size_t CHAT_TEXT_FIELD = 150;   // 149 characters and a NUL
constexpr int SNAPSHOT_ROWS = TABLE_ROWS;

// The kind of a MessageType::GAME message.
enum class GameMessageKind : int32_t {
    // Client -> server.
    REQUEST_PIECE = 4,
    TAKE_TABLE = 5,
    REQUEST_TABLE = 14,
    REQUEST_TABLE_COUNT = 17,
    // Server -> client.
    START = 1,
    FIRST_PIECE = 2,
    TABLE_TAKEN = 6,
    STOP = 15,
    NO_TABLE = 16,
    TABLE_COUNT = 18,
    APPLY_SPELL = 19,
    SPELL_CAST = 20,
    // Our own addition (older programs ignore it): the sender's chat line was dropped, it
    // writes faster than the server relays.
    CHAT_REFUSED = 40,
    // Our own addition: a watcher who asked for a table finds none free and keeps watching
    // (a player is told NO_TABLE and leaves).
    NO_FREE_TABLE = 41,
    // Our own addition: how the round ended, to everyone after the round-over, one message
    // each: sender = the winner (0: nobody won), a = the winner's table (-1: none), b = the
    // addressee's place (1 = won; 0: not in the round), c = how many played the round.
    ROUND_RESULT = 42,
    // Our own addition: the server deals the spell pieces, so that it knows which spells
    // each player can have. Server -> a newcomer: DEALS_SPELL_PIECES (a = 1). Then a client
    // that knows it, instead of drawing a bought spell piece itself, asks
    // REQUEST_SPELL_PIECE (a = the tier bought) and is answered SPELL_PIECE (a, b, c =
    // bottom, middle, top, one of them the spell; d = the requester's table). A program that
    // does not know them draws its own pieces, and its casts are not the server's to believe.
    DEALS_SPELL_PIECES = 50,
    REQUEST_SPELL_PIECE = 51,
    SPELL_PIECE = 52,
    // Both ways.
    OUT = 11,
    CAST = 12,
};
template <>
struct IsNamedNumber<GameMessageKind> : std::true_type {};

// How a round went: the a of the server's GameMessageKind::OUT, and the first argument of the
// engine's GAME_OVER event (which adds WE_LOST for our own table).
enum class GameOverCase : int32_t {
    PLAYER_LOST = 0,  // another player (b) is out
    ALL_OVER = 1,     // the round is over for everybody
    WE_LOST = 2,      // the local player is out (never on the wire)
    WE_WON = 3,       // the addressee is the last one standing
};
template <>
struct IsNamedNumber<GameOverCase> : std::true_type {};

constexpr int32_t SOLO_PLAYER_ID = 10;  // the local player of a solo game
constexpr int32_t TARGET_AUTO = 666;    // cast target: let the server choose
// Identifies Mivara sessions when hosting, searching and joining.
constexpr const char* APPLICATION_GUID = "{EDE9493E-6AC8-4F15-8D01-8B176600B966}";
// The game's port: where a host asked for port 0 listens, where a search or an address
// without a port goes, the first room of mivara-server, and what a list report of port 0 means.
constexpr uint16_t DEFAULT_GAME_PORT = 24680;

enum class SendPriority { High, Normal, Low };

// The type of a received message when it is one we know and it is long enough for that
// type; NONE otherwise (the message is then ignored).
MessageType ValidMessageType(const uint8_t* data, size_t size);

// MessageType::PLAYER_INFO
//  0 int32 type = 2 | 4 int32 player id | 8 char[14] name | 22 int32 table | 26 int32 newcomer
struct PlayerInfoMessage {
    int32_t playerId = 0;
    std::string name;  // at most 13 characters
    int32_t table = -1;
    int32_t newcomer = 0;
};
// MessageType::PLAYER_LEFT  0 int32 type = 3 | 4 int32 player id
// MessageType::YOUR_ID      0 int32 type = 4 | 4 int32 player id
struct PlayerIdMessage {
    int32_t playerId = 0;
};
// MessageType::CHAT  0 int32 type = 5 | 4 int32 sender | 8 char[150] text
struct ChatMessage {
    int32_t sender = 0;
    std::string text;  // at most 149 characters
};
// MessageType::GAME  0 int32 type = 6 | 4 sender | 8 kind | 12 a | 16 b | 20 c | 24 d | 28 e (int32
// each)
struct GameMessage {
    int32_t sender = 0;
    GameMessageKind kind{};
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
};
// MessageType::SNAPSHOT  0 int32 type = 8 | 4 uint8 table | 5 uint32[15] row high | 65 uint8[15]
// row low
struct SnapshotMessage {
    uint8_t table = 0;
    uint32_t rowHigh[SNAPSHOT_ROWS] = {};
    uint8_t rowLow[SNAPSHOT_ROWS] = {};
};

// MessageType::PLAYER_STATUS  0 int32 type = 40 | 4 int32 player id | 8 int32 status
// (PlayerLinkStatus) How a player's link is doing, told to everyone by the server.
enum class PlayerLinkStatus : int32_t {
    Back = 0,          // answering again, or rejoined
    NotAnswering = 1,  // silent for a few seconds; the session still holds
    Lost = 2,          // the link broke; the seat is kept while the player may rejoin
};
struct PlayerStatusMessage {
    int32_t playerId = 0;
    PlayerLinkStatus status = PlayerLinkStatus::Back;
};

// MessageType::PLAYER_ROLE  0 int32 type = 41 | 4 int32 player id | 8 int32 role (PlayerRole)
// Who watches: told to everyone by the server when a watcher arrives, to a newcomer about
// the watchers already there, and when a watcher takes a table. A program that does not
// know it takes a watcher for a player without a table.
enum class PlayerRole : int32_t {
    Player = 0,
    Watcher = 1,
};
template <>
struct IsNamedNumber<PlayerRole> : std::true_type {};
struct PlayerRoleMessage {
    int32_t playerId = 0;
    PlayerRole role = PlayerRole::Player;
};

// TABLE_EVENT  0 int32 type = 42 | 4 uint8 table | 5 uint8 kind | 6 uint16 0 |
//                  8 int32 a1 | 12 a2 | 16 a3 | 20 a4 | 24 a5
// What a watched player's own screen is shown of its table, as it happens: the kind is the
// screen event's type (GameEventType, with its arguments) or one of the two below. Sent by
// a player while anybody watches; the server passes it on to the watchers alone. A program
// that does not know it ignores it, and its watchers see the tables' snapshots.
struct TableEventMessage {
    uint8_t table = 0;
    uint8_t kind = 0;
    int32_t a[5] = {};
};
// The kinds beyond the screen events'.
constexpr uint8_t TABLE_EVENT_COUNTERS = 200;  // score, credit, credit colour
constexpr uint8_t TABLE_EVENT_CLEAR = 201;     // the whole table follows: empty it and its pile

using TableEventBytes = std::array<uint8_t, TABLE_EVENT_SIZE>;
using PlayerRoleBytes = std::array<uint8_t, PLAYER_ROLE_SIZE>;
using PlayerStatusBytes = std::array<uint8_t, PLAYER_STATUS_SIZE>;
using PlayerInfoBytes = std::array<uint8_t, PLAYER_INFO_SIZE>;
using PlayerIdBytes = std::array<uint8_t, PLAYER_LEFT_SIZE>;
using ChatBytes = std::array<uint8_t, CHAT_SIZE>;
using GameBytes = std::array<uint8_t, GAME_SIZE>;
using SnapshotBytes = std::array<uint8_t, SNAPSHOT_SIZE>;

// Builders cut texts to their field (always NUL-terminated) and fill unused bytes with 0.
PlayerInfoBytes BuildPlayerInfo(const PlayerInfoMessage& m);
PlayerIdBytes BuildPlayerLeft(int32_t playerId);
PlayerIdBytes BuildYourId(int32_t playerId);
ChatBytes BuildChat(const ChatMessage& m);
GameBytes BuildGame(const GameMessage& m);
SnapshotBytes BuildSnapshot(const SnapshotMessage& m);
PlayerStatusBytes BuildPlayerStatus(const PlayerStatusMessage& m);
PlayerRoleBytes BuildPlayerRole(const PlayerRoleMessage& m);
TableEventBytes BuildTableEvent(const TableEventMessage& m);

// Parsers return false (and leave `out` alone) unless the bytes are a message of that
// type and long enough. Texts are read up to their field's end when no NUL comes first.
bool ParsePlayerInfo(const uint8_t* data, size_t size, PlayerInfoMessage& out);
bool ParsePlayerLeft(const uint8_t* data, size_t size, PlayerIdMessage& out);
bool ParseYourId(const uint8_t* data, size_t size, PlayerIdMessage& out);
bool ParseChat(const uint8_t* data, size_t size, ChatMessage& out);
bool ParseGame(const uint8_t* data, size_t size, GameMessage& out);
bool ParseSnapshot(const uint8_t* data, size_t size, SnapshotMessage& out);
// Also false for a status this program does not know.
bool ParsePlayerStatus(const uint8_t* data, size_t size, PlayerStatusMessage& out);
bool ParsePlayerRole(const uint8_t* data, size_t size, PlayerRoleMessage& out);
bool ParseTableEvent(const uint8_t* data, size_t size, TableEventMessage& out);
