#pragma once
#include <cstdint>

#include "NamedNumber.h"

// What a player does to the engine (CGameEngine::KeyAction): the window's keys, a bot's
// moves, a trace script's "key" lines.
enum class PlayerAction : int32_t {
    NONE = 0,        // nothing to do (a key without an action); the engine ignores it
    TAKE_TABLE = 2,  // a = table index
    RIGHT = 8,
    LEFT = 9,
    FAST_DROP = 10,  // a = 0 key pressed (drop fast), otherwise released
    ROTATE = 11,
    CHAT = 16,  // SendChat
    CAST = 28,  // a = table number or TARGET_AUTO, b = 1 for a defensive spell
};
template <>
struct IsNamedNumber<PlayerAction> : std::true_type {};
