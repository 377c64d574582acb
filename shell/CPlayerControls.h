#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "CGamepads.h"
#include "CKeyBindings.h"
#include "CKeyRepeat.h"

class CGameApp;
class CGameEngine;
class CSettings;

// The player's controls in a game, from the keyboard (the keys the player chose) and from
// gamepads: one path from a control to the current game's engine, held left and right
// repeated by the game. Owned by the program, which hands it the keys and pad events no
// dialog took; it reads the current engine and screen from the program. Window thread only.
class CPlayerControls {
public:
    explicit CPlayerControls(CGameApp& app) : app(app) {}

    // The keys and the repeat the settings hold (again after the Controls dialog).
    void Load(const CSettings& settings);
    // The pads come after SDL and go before it.
    void OpenPads() { pads = std::make_unique<CGamepads>(); }
    void ClosePads() { pads.reset(); }

    // A key of the player's controls; false when it is none of them.
    bool KeyDown(const SDL_KeyboardEvent& key);
    void KeyUp(const SDL_KeyboardEvent& key);
    // A pad's event: in a dialog it navigates, in a game it plays.
    void PadEvent(const SDL_Event& event);
    // Lets go of everything held (the controls change).
    void ReleaseAll();
    // Once a pass: held left and right repeat, and the fast drop follows what holds it.
    void RepeatHeld();
    // The game that was told to drop fast is gone (a later engine may come at its address).
    void ForgetEngine() { fastDropEngine = nullptr; }

    const CKeyBindings& Keys() const { return keys; }
    CGamepads* Pads() { return pads.get(); }

private:
    void ControlDown(Control control, uint32_t source);
    void ControlUp(Control control, uint32_t source);
    // Tells the engine to start or end the fast drop when what holds it has changed.
    void SyncFastDrop();
    void StepPadTarget(int step);
    void Cast(int32_t target);  // a table number 1..16, or TARGET_AUTO
    // What the game screen says of the controls now (the piece takes keys, they are exchanged).
    bool KeysActive() const;
    bool Inverted() const;

    CGameApp& app;
    CKeyBindings keys;
    CKeyRepeat repeat;
    std::unique_ptr<CGamepads> pads;
    std::array<uint32_t, CONTROL_COUNT> held{};  // what holds each control down, by source
    int padTarget = 1;                           // the table the pad's Y casts at
    CGameEngine* fastDropEngine = nullptr;       // the engine told to drop fast, if any
};
