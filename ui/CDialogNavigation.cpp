#include "CDialogNavigation.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace {

bool IsKeyboardEvent(Uint32 type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT ||
           type == SDL_TEXTEDITING;
}

// A text field has the typing.
bool EditingText() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
}

// The keyboard focus is on an item and shown: Enter presses it.
bool FocusShown() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.NavId != 0 && !g.NavDisableHighlight && g.NavWindow;
}

// An open drop-down list (a combo's popup; not a message box): Enter picks from it and Esc
// closes it, leaving the dialog as it was.
bool InOpenList() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.NavWindow && (g.NavWindow->Flags & ImGuiWindowFlags_Popup) &&
           !(g.NavWindow->Flags & ImGuiWindowFlags_Modal);
}

bool firstFieldWanted = false;  // set by the host's frame, taken by the first text field
bool buttonFocused = false;     // a push button had the focus in the frame drawn last
bool buttonFocusedNow = false;  // ... in the frame being drawn

}  // namespace

bool CDialogNavigation::Queue(const SDL_Event& event) {
    if (!IsKeyboardEvent(event.type))
        return false;
    // A held key's repeats: ImGui repeats a key that it sees held by itself.
    if (event.type == SDL_KEYDOWN && event.key.repeat)
        return true;
    queue_.push_back(event);
    return true;
}

void CDialogNavigation::Clear() {
    queue_.clear();
    madePress_ = activate_ = down_ = up_ = left_ = right_ = back_ = false;
}

CDialogNavigation::Keys CDialogNavigation::Feed() {
    Keys keys;
    firstFieldWanted = openFrames_ > 0;
    buttonFocused = buttonFocusedNow;
    buttonFocusedNow = false;
    // A press of our own (Enter on a button, Tab) is let go for a frame before the next, or
    // ImGui would see one long press.
    if (madePress_) {
        madePress_ = false;
        return keys;
    }
    // This frame's events: up to one key press, with the releases before it and the text it
    // typed; no key twice. The next key event waits, so that the press is seen on its own,
    // with the modifiers held at that moment.
    std::vector<SDL_Keycode> seen;
    bool pressed = false;
    while (!queue_.empty()) {
        const SDL_Event& e = queue_.front();
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            const SDL_Keycode key = e.key.keysym.sym;
            if (pressed || std::find(seen.begin(), seen.end(), key) != seen.end())
                break;
            seen.push_back(key);
            pressed = e.type == SDL_KEYDOWN;
        }
        Replay(e, keys);
        queue_.pop_front();
    }
    ImGuiIO& io = ImGui::GetIO();
    if (activate_)
        io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
    if (up_)
        io.NavInputs[ImGuiNavInput_KeyUp_] = 1.0f;
    if (down_)
        io.NavInputs[ImGuiNavInput_KeyDown_] = 1.0f;
    if (left_)
        io.NavInputs[ImGuiNavInput_KeyLeft_] = 1.0f;
    if (right_)
        io.NavInputs[ImGuiNavInput_KeyRight_] = 1.0f;
    if (back_)
        keys.escape = true;
    madePress_ = activate_ || down_ || up_ || left_ || right_ || back_;
    activate_ = down_ = up_ = left_ = right_ = back_ = false;
    return keys;
}

void CDialogNavigation::Replay(const SDL_Event& e, Keys& keys) {
    ImGuiIO& io = ImGui::GetIO();
    if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode key = e.key.keysym.sym;
        const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        if (key == SDLK_ESCAPE && !InOpenList())
            keys.escape = true;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            if (!EditingText() && FocusShown() && (buttonFocused || InOpenList()))
                activate_ = true;
            else
                keys.enter = true;
        }
        // Tab moves from item to item like the arrows, out of a text field too (ImGui's own
        // Tab would only go from field to field).
        if (key == SDLK_TAB) {
            if (EditingText()) ImGui::ClearActiveID();
            (shift ? up_ : down_) = true;
            return;
        }
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The backend reads the modifiers as they are now, not as they were with this key.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const Uint16 mod = e.key.keysym.mod;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
    }
}

void CDialogNavigation::AddPress(Press press) {
    switch (press) {
        case Press::Activate:
            activate_ = true;
            break;
        case Press::Up:
            up_ = true;
            break;
        case Press::Down:
            down_ = true;
            break;
        case Press::Left:
            left_ = true;
            break;
        case Press::Right:
            right_ = true;
            break;
        case Press::Back:
            back_ = true;
            break;
    }
}

void CDialogNavigation::BeforeDraw() {
    // No field took the focus: the first item gets it, once ImGui has seen the window's
    // items (a new window lists them only after it was measured). The request must come
    // before the items of the frame.
    // The first frame puts the new window in front; then it starts from its first item, not
    // from the one a window of the same name had the last time.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // One focus ring: the pointer moving shows what it is over, the keys' ring goes until
    // a key moves the focus again.
    const ImVec2 moved = ImGui::GetIO().MouseDelta;
    if (moved.x != 0.0f || moved.y != 0.0f)
        g.NavDisableHighlight = true;
    if (openFrames_ <= 0 || openFrames_ == OPEN_FRAMES || fieldFocused_ || !g.NavWindow)
        return;
    if (!navInitDone_ || g.NavId == 0)
        ImGui::NavInitWindow(g.NavWindow, true);
    navInitDone_ = true;
}

void CDialogNavigation::AfterDraw() {
    if (openFrames_ <= 0)
        return;
    --openFrames_;
    if (!firstFieldWanted || EditingText())
        fieldFocused_ = true;
    firstFieldWanted = false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (fieldFocused_ || (navInitDone_ && g.NavId != 0)) {
        g.NavDisableHighlight = fieldFocused_;
        // A pointer resting over the new dialog does not take the focus from the keys
        // (moving it does, as ImGui has it).
        if (!fieldFocused_)
            g.NavDisableMouseHover = true;
        openFrames_ = 0;
    }
}

bool CDialogNavigation::TakeFirstFieldFocus() {
    if (!firstFieldWanted)
        return false;
    firstFieldWanted = false;
    return true;
}

void CDialogNavigation::NoteButton() {
    if (ImGui::IsItemFocused())
        buttonFocusedNow = true;
}

void CDialogNavigation::NoteField() {
    // Reached by the keys (Tab, the arrows): the field takes the typing at once.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.NavJustMovedToId != 0 && g.NavJustMovedToId == ImGui::GetItemID() && !ImGui::IsItemActive())
        ImGui::SetKeyboardFocusHere(-1);
}
