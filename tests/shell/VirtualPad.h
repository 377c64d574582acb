#pragma once
#include <SDL.h>

// A game controller that is not there: SDL's virtual joystick with every button and axis of
// a standard pad, which SDL's game controller API then sees like a real one. Needs SDL's
// joystick subsystem (the game controller one starts it).
class CVirtualPad {
public:
    CVirtualPad() { Plug(); }
    ~CVirtualPad() { Unplug(); }
    CVirtualPad(const CVirtualPad&) = delete;
    CVirtualPad& operator=(const CVirtualPad&) = delete;

    bool Plug() {
        if (index >= 0)
            return true;
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        index = SDL_JoystickAttachVirtualEx(&d);
        if (index >= 0)
            id = SDL_JoystickGetDeviceInstanceID(index);
        return index >= 0;
    }
    void Unplug() {
        if (index < 0)
            return;
        // the device index of a virtual pad moves as others come and go: find ours
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        index = -1;
    }
    bool Plugged() const { return index >= 0; }
    // Values reach the game with SDL's next event pump. The joystick exists once the game
    // has opened the pad.
    void Button(SDL_GameControllerButton button, bool down) {
        if (SDL_Joystick* j = SDL_JoystickFromInstanceID(id))
            SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis axis, int value) {
        if (SDL_Joystick* j = SDL_JoystickFromInstanceID(id))
            SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(value));
    }

private:
    int index = -1;
    SDL_JoystickID id = -1;
};
