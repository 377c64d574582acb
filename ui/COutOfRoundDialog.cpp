/*
 * Offers three choices after the player is out and turns them into commands. Draw, Cancel and
 * Accept all end in Choose, which acts on the first valid choice and then ignores the rest.
 */
#include "COutOfRoundDialog.h"

#include <imgui.h>

#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float BUTTON_WIDTH = 100.0f;
// Indexed by the Button enum, so the order must match RETRY, WATCH, LEAVE.
const char* const LABELS[COutOfRoundDialog::BUTTONS] = {"Retry", "Watch", "Leave"};
}  // namespace

const char* COutOfRoundDialog::Label(int button) {
    return button >= 0 && button < BUTTONS ? LABELS[button] : "";
}

void COutOfRoundDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("Out of the round###OutOfRound", screenWidth, screenHeight)) {
        CentredText(TEXT);
        ImGui::Spacing();
        CentreRow(BUTTONS, BUTTON_WIDTH);
        for (int i = 0; i < BUTTONS; ++i) {
            if (i > 0) ImGui::SameLine();
            if (DialogButton(LABELS[i], ImVec2(BUTTON_WIDTH, 0.0f))) Choose(context, i);
        }
    }
    ImGui::End();
}

// Watch gives no command at all: closing the dialog is its whole effect.
void COutOfRoundDialog::Choose(IDialogContext& context, int button) {
    if (closed_ || button < 0 || button >= BUTTONS) return;
    closed_ = true;
    context.EndDialog();
    if (button == RETRY)
        context.GiveCommand(ModeCommandId::RETRY_ROUND);
    if (button == LEAVE) {
        context.GiveCommand(ModeCommandId::LEAVE_SESSION);
        context.GiveCommand(ModeCommandId::MAIN_MENU);
    }
}
