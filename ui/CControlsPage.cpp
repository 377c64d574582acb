/*
 * Lists the controls with their keys and lets the player rebind one, working directly on the key
 * bindings. While `waiting_` is set, `waitingFor_` names the control that gets the next key press;
 * a press or Cancel ends the wait. Draw looks for that press first and then draws the rows, the
 * repeat sliders and the pad help.
 */
#include "CControlsPage.h"

#include <imgui.h>

#include "CDialog.h"
#include "DialogWidgets.h"

namespace {
constexpr float NAME_WIDTH = 230.0f;
constexpr float KEY_WIDTH = 140.0f;
constexpr int VISIBLE_ROWS = 7;
constexpr float SLIDER_WIDTH = 150.0f;
}  // namespace

// True means the call was used up by ending the wait and the old key stays; false tells the caller
// there was nothing to cancel here.
bool CControlsPage::Cancel() {
    if (!waiting_)
        return false;
    waiting_ = false;
    return true;
}

void CControlsPage::KeyPressed(IDialogContext& context, SDL_Keycode key) {
    if (!waiting_)
        return;
    // Cleared before Bind, so a refused key ends the wait too and the player has to click again.
    waiting_ = false;
    std::string refusal;
    if (keys_.Bind(waitingFor_, key, refusal))
        return;
    DialogMessage box;
    box.caption = CAPTION;
    box.text = refusal;
    context.ShowMessage(std::move(box));
}

// Takes the first new press in scancode order. A held key's repeats don't count, and Esc is passed
// over because it cancels. On a German layout the key at position Y binds as Z.
void CControlsPage::TakePressedKey(IDialogContext& context) {
    // The dialogs see keys by position; the control gets the key the layout types there.
    for (int code = SDL_SCANCODE_A; code < SDL_NUM_SCANCODES; ++code) {
        const auto scancode = static_cast<SDL_Scancode>(code);
        if (scancode == SDL_SCANCODE_ESCAPE || !ImGui::IsKeyPressed(code, false))
            continue;
        const SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
        if (key == SDLK_UNKNOWN)
            continue;
        KeyPressed(context, key);
        tookKey_ = true;
        return;
    }
}

void CControlsPage::DrawKeyRow(Control control) {
    // Buttons can carry the same label, so the control's number keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(control));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(CKeyBindings::ControlName(control).c_str());
    ImGui::SameLine(NAME_WIDTH);
    const bool waitingHere = waiting_ && waitingFor_ == control;
    const std::string label =
        waitingHere ? std::string("press a key...") : CKeyBindings::KeyName(keys_.Key(control));
    // Clicks are ignored during a wait, so the wait can't jump to another row.
    if (ImGui::Button(label.c_str(), ImVec2(KEY_WIDTH, 0.0f)) && !waiting_)
        Choose(control);
    ImGui::PopID();
}

void CControlsPage::DrawRepeat() {
    int delay = keys_.RepeatDelayMs(), rate = keys_.RepeatsPerSecond();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Held left and right:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(SLIDER_WIDTH);
    // AlwaysClamp also holds values typed into the slider within the limits.
    bool changed = ImGui::SliderInt("##delay", &delay, CKeyBindings::MIN_REPEAT_DELAY_MS,
                                    CKeyBindings::MAX_REPEAT_DELAY_MS, "again after %d ms",
                                    ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(SLIDER_WIDTH);
    // With |= the second slider is drawn even when the first has changed; a short-circuiting ||
    // would skip it for that frame.
    changed |= ImGui::SliderInt("##rate", &rate, CKeyBindings::MIN_REPEATS_PER_SECOND,
                                CKeyBindings::MAX_REPEATS_PER_SECOND, "then %d a second",
                                ImGuiSliderFlags_AlwaysClamp);
    if (changed)
        keys_.SetRepeat(delay, rate);
}

void CControlsPage::Draw(IDialogContext& context) {
    // Done before the rows, so they show a newly bound key in this same frame.
    if (waiting_)
        TakePressedKey(context);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(waiting_ ? "Press the new key (Esc keeps the old one)."
                                    : "Click a key to change it.");
    // Places the button by the list's right edge at 400: a label 60 wide starts at 320.
    ImGui::SameLine(NAME_WIDTH + KEY_WIDTH + 30.0f - ImGui::CalcTextSize("Defaults").x - 20.0f);
    if (DialogButton("Defaults"))
        Defaults();
    const float rows = ImGui::GetFrameHeightWithSpacing() * VISIBLE_ROWS;
    if (ImGui::BeginChild("##keys", ImVec2(NAME_WIDTH + KEY_WIDTH + 30.0f, rows), true)) {
        for (int i = 0; i < CONTROL_COUNT; ++i) DrawKeyRow(static_cast<Control>(i));
    }
    // ImGui needs EndChild even when BeginChild returned false.
    ImGui::EndChild();
    DrawRepeat();
    ImGui::Spacing();
    ImGui::TextUnformatted(PAD_HELP);
}
