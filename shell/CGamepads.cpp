/*
 * Turns SDL controller events into changes of one shared set of inputs. HandleEvent lets the event
 * alter the list of pads or the bits of one pad, then Publish joins the bits of all pads and
 * compares them with `held`, the set reported last. Buttons and axes have separate bits in a pad,
 * so a centred stick does not release a direction that the d-pad still holds. The handlers report
 * nothing themselves: what changed is found only by that comparison.
 */
#include "CGamepads.h"

#include <algorithm>

namespace {

// Which input a controller button is; false for the buttons the game does not use.
bool InputOfButton(uint8_t button, CGamepads::Input& input) {
    using I = CGamepads::Input;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            input = I::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            input = I::Right;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            input = I::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            input = I::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_A:
            input = I::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            input = I::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            input = I::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            input = I::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            input = I::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            input = I::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            input = I::Start;
            return true;
        default:
            return false;
    }
}

// Past PRESS the bit comes on; it stays on until the value falls under RELEASE.
void Hysteresis(uint32_t& bits, uint32_t bit, int value) {
    // Between the two limits neither branch runs and the bit keeps its state: 17000 sets it, a
    // drop to 12000 leaves it set, 7999 clears it. A stick that rises from rest to 12000 sets
    // nothing.
    if (value >= CGamepads::PRESS)
        bits |= bit;
    else if (value < CGamepads::RELEASE)
        bits &= ~bit;
}

}  // namespace

CGamepads::CGamepads() {
    // Pads are read while the window is in the background too: the desktop may have put a
    // launcher or an overlay in front of a game played on the pad.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Remembered because the destructor may only quit a subsystem that did start, and Added opens
    // no pad without it.
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

CGamepads::~CGamepads() {
    // The controllers are closed while the subsystem is still up; quitting it first would leave
    // these pointers stale.
    for (Pad& pad : pads) SDL_GameControllerClose(pad.controller);
    pads.clear();
    if (started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The pointer leads into the vector, so it holds only until Added or Removed changes the list.
CGamepads::Pad* CGamepads::Find(SDL_JoystickID id) {
    for (Pad& pad : pads)
        if (pad.id == id)
            return &pad;
    return nullptr;
}

void CGamepads::HandleEvent(const SDL_Event& event, std::vector<Change>& changes) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, while in the other controller events it is an
            // instance id. Added has to translate it before it can look the pad up.
            Added(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Removed(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = Find(event.cbutton.which))
                Button(*pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = Find(event.caxis.which))
                Axis(*pad, event.caxis.axis, event.caxis.value);
            break;
        default:
            return;
    }
    Publish(changes);
}

void CGamepads::Added(int deviceIndex) {
    if (!started || !SDL_IsGameController(deviceIndex))
        return;
    // Device indices shift as pads come and go; the instance id stays the same while the pad is
    // connected. It is looked up before opening, so one pad never gets two entries. A negative id
    // means SDL could not name the device.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || Find(id))
        return;  // SDL tells of a pad present at start more than once
    // When opening fails no entry is made, and later events with that id find no pad and change
    // nothing.
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex))
        pads.push_back(
            {controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))});
}

void CGamepads::Removed(SDL_JoystickID id) {
    auto it = std::find_if(pads.begin(), pads.end(), [id](const Pad& p) { return p.id == id; });
    if (it == pads.end())
        return;
    SDL_GameControllerClose(it->controller);
    // The pad's bits vanish with its entry. The Publish that follows in HandleEvent then reports
    // as released what no other pad holds.
    pads.erase(it);
}

void CGamepads::Button(Pad& pad, uint8_t button, bool down) {
    Input input;
    if (!InputOfButton(button, input))
        return;
    if (down)
        pad.buttons |= Bit(input);
    else
        pad.buttons &= ~Bit(input);
}

void CGamepads::Axis(Pad& pad, uint8_t axis, int value) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            // Both directions see each value, one of them negated, so a stick thrown from -20000
            // to 20000 in one event clears Left and sets Right. As an int, even -32768 can be
            // negated without overflow.
            Hysteresis(pad.axes, Bit(Input::Left), -value);
            Hysteresis(pad.axes, Bit(Input::Right), value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // down is positive
            Hysteresis(pad.axes, Bit(Input::Up), -value);
            Hysteresis(pad.axes, Bit(Input::Down), value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            Hysteresis(pad.axes, Bit(Input::RightTrigger), value);
            break;
        default:
            break;
    }
}

void CGamepads::Publish(std::vector<Change>& changes) {
    uint32_t now = 0;
    for (const Pad& pad : pads) now |= pad.buttons | pad.axes;
    // Changes come out in the order of the enum, not of time: when the stick jumps from right to
    // left, Left going down is appended before Right coming up.
    for (int i = 0; i < INPUT_COUNT; ++i) {
        const uint32_t bit = 1u << i;
        if ((now ^ held) & bit)
            changes.push_back({static_cast<Input>(i), (now & bit) != 0});
    }
    held = now;
}
