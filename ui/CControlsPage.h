#pragma once
#include <SDL.h>

#include <string>

#include "CKeyBindings.h"

class IDialogContext;

// The Controls page of Options: each control with its key, a click on the key and then a
// key press gives the control that key (Esc gives up), a key that another control has is
// refused with a message, "Defaults" brings the game's own keys back; the delay and rate of
// held left and right; what the gamepad buttons do. Edits a copy of the keys; the dialog
// stores it. Window thread, inside the dialog's ImGui frame.
class CControlsPage {
public:
    static constexpr const char* CAPTION = "Controls";
    static constexpr const char* PAD_HELP =
        "Gamepad: d-pad or left stick moves, A rotates, B or the right trigger drops fast,\n"
        "X casts at the automatic target, LB and RB choose a table and Y casts at it,\n"
        "Start opens the menu. In menus: d-pad, A to choose, B to go back.";

    explicit CControlsPage(const CKeyBindings& keys) : keys_(keys) {}

    void Draw(IDialogContext& context);
    // Esc while a key is awaited: true when it was taken (the wait ends, nothing changes).
    bool Cancel();

    // What the controls do.
    void Choose(Control control) { waiting_ = true, waitingFor_ = control; }
    bool Waiting() const { return waiting_; }
    // The key pressed while waiting; a refusal is shown as a message.
    void KeyPressed(IDialogContext& context, SDL_Keycode key);
    void Defaults() { keys_.RestoreDefaults(), waiting_ = false; }
    const CKeyBindings& Keys() const { return keys_; }
    CKeyBindings& Keys() { return keys_; }

private:
    void DrawKeyRow(Control control);
    void DrawRepeat();
    void TakePressedKey(IDialogContext& context);

    CKeyBindings keys_;
    bool waiting_ = false;
    bool tookKey_ = false;  // this frame
    Control waitingFor_ = Control::Left;
};
