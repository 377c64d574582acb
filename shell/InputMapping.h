#pragma once
#include <SDL.h>

#include <cstdint>

#include "CKeyBindings.h"

// How keys and the mouse reach the game. Pure functions, so the rules can be tested
// without a window.

// The engine's player actions.
constexpr int32_t ACTION_TAKE_TABLE = 2;
constexpr int32_t ACTION_RIGHT = 8;
constexpr int32_t ACTION_LEFT = 9;
constexpr int32_t ACTION_FAST_DROP = 10;  // a = 0 starts the fast drop, a = 1 ends it
constexpr int32_t ACTION_ROTATE = 11;
constexpr int32_t ACTION_CAST = 28;

struct KeyAction {
    int32_t action = 0;  // 0 = the key does nothing
    int32_t a = 0;
    int32_t b = 0;
};

// While the controls are exchanged (LSD) left and right swap, and so do rotate and drop fast.
Control ExchangedControl(Control control, bool exchanged);
// What a movement control asks of the engine as it goes down or up: left, right and rotate
// act on the press, drop fast starts on the press and ends on the release.
KeyAction ControlAction(Control control, bool down);

// Key 1 always aims at the local player's own table (shown in the first slot): it swaps
// with the key of that table's number. ownTable is -1 before a table is given.
int32_t TableNumberForKey(int keyNumber, int32_t ownTable);
