#pragma once
#include <cstdint>

// The numbers the engine and the game screen agree on: game event types, text event kinds,
// why a block left a table, and the sound effects the engine asks for.

namespace GameEventType {
constexpr int32_t GAME_START = 1;        // -
constexpr int32_t NEW_PIECE = 3;         // column, row (0), own table
constexpr int32_t PIECE_CODES = 4;       // bottom, middle, top
constexpr int32_t OWN_TABLE = 5;         // -1, own table, table count
constexpr int32_t SEAT_TAKEN = 6;        // table, player id
constexpr int32_t PIECE_FELL = 7;        // fall period in ms
constexpr int32_t PIECE_MOVED = 12;      // column, row
constexpr int32_t BLOCK_ADDED = 13;      // column, row, code, table, block id
constexpr int32_t BLOCK_REMOVED = 14;    // block id, table, reason (RemoveReason)
constexpr int32_t BLOCK_MOVED = 15;      // block id, column, row, table, fall period
constexpr int32_t PIECE_LANDED = 17;     // -
constexpr int32_t PLAYER_LEFT = 22;      // player id, table or -1
constexpr int32_t GAME_OVER = 23;        // case (GameOverCase), player id
constexpr int32_t NEXT_PIECE = 24;       // bottom, middle, top
constexpr int32_t SPELL_GAINED = 27;     // kind
constexpr int32_t SPELL_TOP = 29;        // kind now on top of the pile, or -1
constexpr int32_t LUNAR_GRAVITY = 32;    // -
constexpr int32_t GRAVITY_END = 33;      // 0
constexpr int32_t MARS_GRAVITY = 34;     // -
constexpr int32_t LSD = 35;              // 0 begins, 1 ends
constexpr int32_t SCREEN_EFFECT = 36;    // 0 crazy blocks, 1 vortex
constexpr int32_t BLOCK_RECOLOURED = 37; // block id, table, new code
constexpr int32_t CONNECTION_OVER = 40;  // -
constexpr int32_t TABLE_COUNT = 41;      // table count
constexpr int32_t SPELL_CAST = 43;       // kind, target player id, caster player id
constexpr int32_t XTASY = 45;            // 0 tick, 1 end
constexpr int32_t COMBO = 46;            // combo level (2 and up)
constexpr int32_t SPELL_ON_US = 47;      // kind, how long it lasts in ms (0: at once)
}  // namespace GameEventType

namespace GameOverCase {
constexpr int32_t PLAYER_LOST = 0;  // another player (a2) is out
constexpr int32_t ALL_OVER = 1;     // the round is over for everybody
constexpr int32_t WE_LOST = 2;      // the local player is out
constexpr int32_t WE_WON = 3;       // the local player is the last one standing
}  // namespace GameOverCase

namespace TextEventKind {
constexpr int32_t CHAT = 16;            // "name> text"
constexpr int32_t PLAYER_PRESENT = 20;  // a = player id, text = name
constexpr int32_t PLAYER_JOINED = 21;   // text = name
constexpr int32_t NO_TABLE = 39;        // "Maximum player reach"
// Raised by a hosted game's session: what the gateway said of its port.
constexpr int32_t SHARE_ADDRESS = 60;   // text = "ADDRESS:PORT" others join with
constexpr int32_t LOCAL_ONLY = 61;      // no gateway: the local network only
constexpr int32_t LINK_STATUS = 50;     // a = player id (0: our own link), text = the notice
}  // namespace TextEventKind

namespace RemoveReason {
constexpr int32_t CLEARED = 0;
constexpr int32_t MIRROR = 1;
constexpr int32_t SHAKE = 2;
constexpr int32_t BLAST = 3;
}  // namespace RemoveReason

// Sound effects fx0..fx30 the engine plays itself (the screen plays the others).
namespace EngineSample {
constexpr int VORTEX = 4;
constexpr int REMOVE_ROW = 5;
constexpr int ADD_ROW = 6;
constexpr int MILK_SHAKE = 7;
constexpr int LANDING = 1;
constexpr int MIRROR = 10;
constexpr int SMALL_BOMB = 11;
constexpr int MAXI_BOMB = 12;
constexpr int LUNAR_GRAVITY = 13;
constexpr int GRAVITY_END = 14;
constexpr int MARS_GRAVITY = 15;
constexpr int LSD = 16;
constexpr int LSD_END = 17;
constexpr int CRAZY_BLOCKS = 18;
constexpr int REMOVE_POWERS = 19;
constexpr int RAIN = 20;
constexpr int COLOUR_REMOVER = 21;
constexpr int RANDOM_COLUMN = 22;
constexpr int ADD_FOUR_ROWS = 23;
constexpr int REMOVE_FOUR_ROWS = 24;
constexpr int XTASY = 25;
constexpr int METEOR = 26;
constexpr int FAST_DROP_KEY = 28;
constexpr int ROTATION = 29;
}  // namespace EngineSample
