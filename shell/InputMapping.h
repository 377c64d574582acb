#pragma once
#include <SDL.h>

#include <cstdint>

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

// Arrow keys, pressed: left/right move, up rotates, down drops fast. While the controls are
// exchanged (LSD) left and right swap, and so do up and down.
KeyAction ArrowKeyDown(SDL_Keycode key, bool invertedControls);
// Arrow keys, released: only the fast-drop key has an action (the end of the fast drop).
KeyAction ArrowKeyUp(SDL_Keycode key, bool invertedControls);

// The sixteen target keys: the digit row 1..9, 0 gives 1..10 (by position, whatever the
// keyboard layout prints on it), the letters A Z E R T Y give 11..16 (by the letter the
// layout types, so they are the top row on an AZERTY keyboard). 0 for any other key.
int KeyNumberForKey(SDL_Scancode scancode, SDL_Keycode key);

// Key 1 always aims at the local player's own table (shown in the first slot): it swaps
// with the key of that table's number. ownTable is -1 before a table is given.
int32_t TableNumberForKey(int keyNumber, int32_t ownTable);
