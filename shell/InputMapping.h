#pragma once
#include <SDL.h>

#include <cstdint>

#include "CKeyBindings.h"
#include "PlayerAction.h"

// How keys and the mouse reach the game. Pure functions, so the rules can be tested
// without a window.

struct KeyAction {
    PlayerAction action = PlayerAction::NONE;  // the key does nothing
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
