/*
 * Asks for a name and enters it with the score in the high-score table. OK inserts the entry,
 * reports its place to the stored_ callback and closes; Cancel goes straight to Close. Both check
 * closed_ first, so one dialog inserts at most one entry.
 */
#include "CNewHighScoreDialog.h"

#include <imgui.h>

#include "CHighScoreTable.h"
#include "CSettings.h"
#include "DialogWidgets.h"
#include "IModeCommands.h"

void CNewHighScoreDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("New high score###NewHighScore", screenWidth, screenHeight)) {
        ImGui::TextUnformatted(CONGRATULATIONS);
        ImGui::Spacing();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Your name :");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(220.0f);
        // The focus request applies to the next widget, so it must come just before the text
        // field. It is made once, or it would pull the focus back every frame.
        if (focusName_) {
            ImGui::SetKeyboardFocusHere();
            focusName_ = false;
        }
        TextField("##name", name_, CSettings::MAX_STRING_LENGTH);
        ImGui::Spacing();
        CentreRow(2, 100.0f);
        if (DialogButton("OK", ImVec2(100.0f, 0.0f))) Ok(context);
        ImGui::SameLine();
        if (DialogButton("Cancel", ImVec2(100.0f, 0.0f))) Cancel(context);
    }
    ImGui::End();
}

void CNewHighScoreDialog::Ok(IDialogContext& context) {
    if (closed_) return;
    // A score that no longer qualifies is simply not stored.
    const int place = CHighScoreTable(settings_).Insert(name_, score_);
    if (stored_) stored_(place);
    Close(context);
}

void CNewHighScoreDialog::Cancel(IDialogContext& context) {
    if (closed_) return;
    Close(context);
}

// Both callers have checked closed_ before they come here.
void CNewHighScoreDialog::Close(IDialogContext& context) {
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::HIGH_SCORES);
}
