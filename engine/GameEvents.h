#pragma once
#include <cassert>
#include <cstdint>

#include "EventRecords.h"
#include "NamedNumber.h"
#include "SoundSamples.h"
#include "WireMessages.h"

// The numbers the engine and the window side agree on: game event types, text event kinds,
// the screen effects, why a block left a table, and the sound effects the engine asks for.
// The records that carry them (GameEventRecord, TextEventRecord) hold plain int32 numbers.

enum class GameEventType : int32_t {
    GAME_START = 1,         // -
    NEW_PIECE = 3,          // column, row (0), own table
    PIECE_CODES = 4,        // bottom, middle, top
    OWN_TABLE = 5,          // -1, own table, table count
    SEAT_TAKEN = 6,         // table, player id
    PIECE_FELL = 7,         // fall period in ms
    PIECE_MOVED = 12,       // column, row
    BLOCK_ADDED = 13,       // column, row, code, table, block id
    BLOCK_REMOVED = 14,     // block id, table, reason (RemoveReason)
    BLOCK_MOVED = 15,       // block id, column, row, table, fall period
    PIECE_LANDED = 17,      // -
    PLAYER_LEFT = 22,       // player id, table or -1
    GAME_OVER = 23,         // case (GameOverCase, WireMessages.h), player id (WE_LOST: how many others play on)
    NEXT_PIECE = 24,        // bottom, middle, top
    SPELL_GAINED = 27,      // kind
    SPELL_TOP = 29,         // kind now on top of the pile, or -1
    QUIT = 30,              // - (raised by the window side: window close, Exit)
    LUNAR_GRAVITY = 32,     // -
    GRAVITY_END = 33,       // 0
    MARS_GRAVITY = 34,      // -
    LSD = 35,               // 0 begins, 1 ends
    SCREEN_EFFECT = 36,     // ScreenEffect
    BLOCK_RECOLOURED = 37,  // block id, table, new code
    CONNECTION_OVER = 40,   // CONNECTION_CLOSED_BY_SERVER (GM_STOP), or 0 (the server lost)
    TABLE_COUNT = 41,       // table count
    SPELL_CAST = 43,        // kind, target player id, caster player id; a10 when (ms, 0: not told)
    XTASY = 45,             // 0 tick, 1 end
    COMBO = 46,             // combo level (2 and up)
    SPELL_ON_US = 47,       // kind, how long it lasts in ms (0: at once)
    PLAYER_ROLE = 48,       // player id, PlayerRole (WireMessages.h)
    ROUND_RESULT = 49,      // winner id (0: none), winner's table (-1), our place (0: none),
                            // players in the round, 1 when the winner is us
    VIEW_TABLE = 51,        // the table a watcher looks at takes the big slot (-1: none)
    REPLAY_RUN_UP = 50,     // 1 a replay runs up to a place sought, 0 it is there (the
                            // replay's own: never read from a file)
};

// ---- GameEventRecord's arguments by meaning, for the types above ----------------------

// An event asked for an argument its type does not carry: a programmer's error.
inline int32_t& NoSuchEventArgument(int32_t& first) {
    assert(!"the event carries no such argument");
    return first;
}

inline int32_t& GameEventRecord::Column() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::NEW_PIECE:
        case GameEventType::PIECE_MOVED:
        case GameEventType::BLOCK_ADDED:
            return a1;
        case GameEventType::BLOCK_MOVED:
            return a2;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Row() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::NEW_PIECE:
        case GameEventType::PIECE_MOVED:
        case GameEventType::BLOCK_ADDED:
            return a2;
        case GameEventType::BLOCK_MOVED:
            return a3;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Table() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::SEAT_TAKEN:
        case GameEventType::VIEW_TABLE:
            return a1;
        case GameEventType::OWN_TABLE:
        case GameEventType::BLOCK_REMOVED:
        case GameEventType::PLAYER_LEFT:
        case GameEventType::BLOCK_RECOLOURED:
        case GameEventType::ROUND_RESULT:
            return a2;
        case GameEventType::NEW_PIECE:
            return a3;
        case GameEventType::BLOCK_ADDED:
        case GameEventType::BLOCK_MOVED:
            return a4;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::BlockId() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::BLOCK_REMOVED:
        case GameEventType::BLOCK_MOVED:
        case GameEventType::BLOCK_RECOLOURED:
            return a1;
        case GameEventType::BLOCK_ADDED:
            return a5;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::BlockCode() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::BLOCK_ADDED:
        case GameEventType::BLOCK_RECOLOURED:
            return a3;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::PlayerId() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::PLAYER_LEFT:
        case GameEventType::PLAYER_ROLE:
        case GameEventType::ROUND_RESULT:
            return a1;
        case GameEventType::SEAT_TAKEN:
        case GameEventType::GAME_OVER:
            return a2;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::PeriodMs() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::PIECE_FELL:
            return a1;
        case GameEventType::BLOCK_MOVED:
            return a5;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Bottom() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::PIECE_CODES:
        case GameEventType::NEXT_PIECE:
            return a1;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Middle() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::PIECE_CODES:
        case GameEventType::NEXT_PIECE:
            return a2;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Top() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::PIECE_CODES:
        case GameEventType::NEXT_PIECE:
            return a3;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Spell() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::SPELL_GAINED:
        case GameEventType::SPELL_TOP:
        case GameEventType::SPELL_CAST:
        case GameEventType::SPELL_ON_US:
            return a1;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Target() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::SPELL_CAST:
            return a2;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Caster() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::SPELL_CAST:
            return a3;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::HeardAtMs() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::SPELL_CAST:
            return a10;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::DurationMs() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::SPELL_ON_US:
            return a2;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Count() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::TABLE_COUNT:
            return a1;
        case GameEventType::OWN_TABLE:
            return a3;
        case GameEventType::ROUND_RESULT:
            return a4;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Value() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::GRAVITY_END:
        case GameEventType::LSD:
        case GameEventType::SCREEN_EFFECT:
        case GameEventType::CONNECTION_OVER:
        case GameEventType::XTASY:
        case GameEventType::COMBO:
        case GameEventType::REPLAY_RUN_UP:
            return a1;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::OverCase() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::GAME_OVER:
            return a1;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Reason() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::BLOCK_REMOVED:
            return a3;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Role() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::PLAYER_ROLE:
            return a2;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::Place() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::ROUND_RESULT:
            return a3;
        default:
            return NoSuchEventArgument(a1);
    }
}
inline int32_t& GameEventRecord::WeWon() {
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::ROUND_RESULT:
            return a5;
        default:
            return NoSuchEventArgument(a1);
    }
}

// Game event 40's first value when the server said goodbye (it stopped, or its host left):
// the game is over by their choice, not lost.
constexpr int32_t CONNECTION_CLOSED_BY_SERVER = 1;

// SCREEN_EFFECT's argument.
enum class ScreenEffect : int32_t {
    CRAZY_BLOCKS = 0,
    VORTEX = 1,
};

enum class TextEventKind : int32_t {
    CHAT = 16,            // "name> text"
    PLAYER_PRESENT = 20,  // a = player id, text = name
    PLAYER_JOINED = 21,   // text = name
    NO_TABLE = 39,        // "Maximum player reach"
    // Raised by a hosted game's session: what the gateway said of its port.
    SHARE_ADDRESS = 60,   // text = "ADDRESS:PORT" others join with
    LOCAL_ONLY = 61,      // no gateway: the local network only; text = why, for a log (may be "")
    // Nobody on the Internet can reach the game: text = the gateway's outside address when
    // it is shared (carrier-grade or double NAT), "" when this machine has no IPv4 address.
    UNREACHABLE = 70,
    LAN_ADDRESS = 71,     // text = "ADDRESS:PORT" players on the home network join with
    LINK_STATUS = 50,     // a = player id (0: our own link), text = the notice
    NOTICE = 62,          // a notice of the program's own for the message lines; text = the notice
};

// BLOCK_REMOVED's third argument.
enum class RemoveReason : int32_t {
    CLEARED = 0,
    MIRROR = 1,
    SHAKE = 2,
    BLAST = 3,
};

template <>
struct IsNamedNumber<GameEventType> : std::true_type {};
template <>
struct IsNamedNumber<ScreenEffect> : std::true_type {};
template <>
struct IsNamedNumber<TextEventKind> : std::true_type {};
template <>
struct IsNamedNumber<RemoveReason> : std::true_type {};
