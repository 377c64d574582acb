#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

// Game controllers through SDL's game controller API: each is opened when it is plugged in
// (those present at start arrive the same way) and closed when it is pulled out. Their d-pads,
// left sticks, face and shoulder buttons, right triggers and Start buttons become one set of
// inputs held or not: an input is down while any pad holds it by any means, so the d-pad and
// the stick of one pad, or two pads, never give a second press. A pad pulled out lets go of
// everything it held. Window thread only.
class CGamepads {
public:
    enum class Input {
        Left,  // d-pad or stick
        Right,
        Up,
        Down,
        A,  // the bottom face button
        B,  // right
        X,  // left
        Y,  // top
        LeftShoulder,
        RightShoulder,
        RightTrigger,
        Start,
    };
    static constexpr int INPUT_COUNT = static_cast<int>(Input::Start) + 1;
    struct Change {
        Input input;
        bool down;
    };
    // A stick or trigger counts as held past PRESS and until it comes back under RELEASE, so
    // a shaky thumb does not tap.
    static constexpr int PRESS = 16000, RELEASE = 8000;

    CGamepads();
    ~CGamepads();
    CGamepads(const CGamepads&) = delete;
    CGamepads& operator=(const CGamepads&) = delete;

    // Takes the controller events (other events change nothing) and appends the inputs that
    // went down or up because of them, in order.
    void HandleEvent(const SDL_Event& event, std::vector<Change>& changes);
    int Count() const { return static_cast<int>(pads.size()); }
    bool Down(Input input) const { return (held & Bit(input)) != 0; }

private:
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
        uint32_t buttons = 0;  // inputs held by buttons
        uint32_t axes = 0;     // inputs held by the stick and the trigger
    };
    static uint32_t Bit(Input input) { return 1u << static_cast<int>(input); }
    Pad* Find(SDL_JoystickID id);
    void Added(int deviceIndex);
    void Removed(SDL_JoystickID id);
    void Button(Pad& pad, uint8_t button, bool down);
    void Axis(Pad& pad, uint8_t axis, int value);
    void Publish(std::vector<Change>& changes);

    bool started = false;
    std::vector<Pad> pads;
    uint32_t held = 0;  // published so far
};
