#pragma once
#include <SDL.h>

#include <deque>

// Menus and dialogs without a mouse: arrows (and Tab outside a text field) move the focus,
// Enter and Space press the focused button, Esc goes back, the first text field of a new
// dialog takes the typing (the first item of a menu the focus), Ctrl+A selects a field's
// text. Dear ImGui's keyboard navigation does the moving; this is what it lacks:
//  - ImGui 1.86 reads keys as held or not at each frame, so a key pressed and released
//    between two frames (a quick tap, or keys sent by a program) would never be seen. Keys
//    and typed text wait here in order and reach ImGui a frame at a time: each frame takes
//    events until one would undo a press the frame has not yet seen.
//  - Enter on a focused push button, drop-down or page tab presses it, and in an open
//    drop-down list picks the entry (Esc there closes the list only); anywhere else (a text
//    field, a box, a list, no focus shown) it is the dialog's default action. Space presses
//    or ticks whatever has the focus.
//  - Tab leaves a text field for the next item as the arrows do; a field reached by the keys
//    takes the typing.
//  - One focus ring: moving the pointer hides the keys' ring until a key moves the focus.
// Other input devices join here: they add their presses to the same frame (AddPress).
// Window thread only; inside the dialog host's ImGui context.
class CDialogNavigation {
public:
    // What the host answers itself this frame.
    struct Keys {
        bool escape = false;  // the dialog's Cancel, or the box's No
        bool enter = false;   // the dialog's Accept, or the box's default answer
    };
    enum class Press { Activate, Up, Down, Left, Right, Back };  // Back: as Esc

    // A keyboard or text event for ImGui; false for any other event (not kept).
    bool Queue(const SDL_Event& event);
    // Events are waiting: the host must draw another frame.
    bool Pending() const { return !queue_.empty() || openFrames_ > 0 || madePress_; }
    void Clear();

    // A dialog or box opened: its first field, else its first item, gets the focus.
    void Opened() { openFrames_ = OPEN_FRAMES, fieldFocused_ = navInitDone_ = false; }

    // After the backend's NewFrame, before ImGui::NewFrame: hands ImGui this frame's keys.
    Keys Feed();
    // Another device's press for this frame (a gamepad's button, say).
    void AddPress(Press press);
    // After ImGui::NewFrame, before the dialogs are drawn.
    void BeforeDraw();
    // After the dialogs are drawn, before ImGui::Render.
    void AfterDraw();

    // For the text fields: true for the first field drawn while a dialog opens, which then
    // asks for the keyboard focus.
    static bool TakeFirstFieldFocus();
    // For the push buttons (and drop-downs and tabs, which Enter opens), right after the
    // item: notes whether it has the focus.
    static void NoteButton();
    // For the text fields, right after the field.
    static void NoteField();

private:
    // An auto-sized window lists its items a frame or two after it opens.
    static constexpr int OPEN_FRAMES = 6;
    void Replay(const SDL_Event& event, Keys& keys);

    std::deque<SDL_Event> queue_;
    int openFrames_ = 0;
    bool fieldFocused_ = false;
    bool navInitDone_ = false;
    bool madePress_ = false;  // the last frame had a press of our own
    bool activate_ = false;
    bool down_ = false, up_ = false, left_ = false, right_ = false;
    bool back_ = false;
};
