#include "InputMapping.h"

KeyAction ArrowKeyDown(SDL_Keycode key, bool inverted) {
    switch (key) {
        case SDLK_LEFT: return {inverted ? ACTION_RIGHT : ACTION_LEFT};
        case SDLK_RIGHT: return {inverted ? ACTION_LEFT : ACTION_RIGHT};
        case SDLK_UP: return inverted ? KeyAction{ACTION_FAST_DROP, 0} : KeyAction{ACTION_ROTATE};
        case SDLK_DOWN: return inverted ? KeyAction{ACTION_ROTATE} : KeyAction{ACTION_FAST_DROP, 0};
        default: return {};
    }
}

KeyAction ArrowKeyUp(SDL_Keycode key, bool inverted) {
    const SDL_Keycode fastDropKey = inverted ? SDLK_UP : SDLK_DOWN;
    if (key == fastDropKey) return {ACTION_FAST_DROP, 1};
    return {};
}

int KeyNumberForKey(SDL_Scancode scancode, SDL_Keycode key) {
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        return scancode - SDL_SCANCODE_1 + 1;  // 1..9 then 0 -> 10
    }
    switch (key) {
        case SDLK_a: return 11;
        case SDLK_z: return 12;
        case SDLK_e: return 13;
        case SDLK_r: return 14;
        case SDLK_t: return 15;
        case SDLK_y: return 16;
        default: return 0;
    }
}

int32_t TableNumberForKey(int keyNumber, int32_t ownTable) {
    if (keyNumber == 1) return ownTable + 1;
    if (keyNumber == ownTable + 1) return 1;
    return keyNumber;
}
