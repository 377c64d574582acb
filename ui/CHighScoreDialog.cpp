#include "CHighScoreDialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "CSettings.h"
#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float PLACE_WIDTH = 24.0f;
constexpr float NAME_WIDTH = 200.0f;
constexpr float SCORE_WIDTH = 95.0f;
constexpr float BUTTON_WIDTH = 110.0f;
const ImVec4 NEW_ENTRY_BG(0.55f, 0.40f, 0.10f, 1.0f);    // the skin's gold, darkened
const ImVec4 NEW_ENTRY_TEXT(1.0f, 0.92f, 0.60f, 1.0f);
}  // namespace

void CHighScoreDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("High Scores###HighScores", screenWidth, screenHeight)) {
        const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                      ImGuiTableFlags_SizingFixedFit;
        if (ImGui::BeginTable("##scores", 3, flags)) {
            ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, PLACE_WIDTH);
            ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, NAME_WIDTH);
            ImGui::TableSetupColumn("Score", ImGuiTableColumnFlags_WidthFixed, SCORE_WIDTH);
            // The headers are no buttons here: the focus skips them.
            ImGui::PushItemFlag(ImGuiItemFlags_NoNav | ImGuiItemFlags_NoNavDefaultFocus, true);
            ImGui::TableHeadersRow();
            ImGui::PopItemFlag();
            int place = 0;
            for (const HighScoreEntry& entry : settings_.HighScores()) {
                ImGui::TableNextRow();
                const bool mine = place == newEntry_;
                if (mine)
                    ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ImGui::GetColorU32(NEW_ENTRY_BG));
                if (mine) ImGui::PushStyleColor(ImGuiCol_Text, NEW_ENTRY_TEXT);
                ImGui::TableSetColumnIndex(0);
                ImGui::Text("%d", ++place);
                // A place nobody has taken yet: no name and no "0".
                const bool held = !entry.name.empty() || entry.points > 0;
                ImGui::TableSetColumnIndex(1);
                ImGui::TextUnformatted(entry.name.c_str());
                ImGui::TableSetColumnIndex(2);
                if (held) {
                    const std::string points = std::to_string(entry.points);
                    const float room = ImGui::GetContentRegionAvail().x;
                    const float width = ImGui::CalcTextSize(points.c_str()).x;
                    if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - width);
                    ImGui::TextUnformatted(points.c_str());
                }
                if (mine) ImGui::PopStyleColor();
            }
            ImGui::EndTable();
        }
        ImGui::Spacing();
        if (newEntry_ >= 0) {
            CentreRow(2, BUTTON_WIDTH);
            if (DialogButton(PLAY_AGAIN, ImVec2(BUTTON_WIDTH, 0.0f))) Accept(context);
            ImGui::SameLine();
            if (DialogButton("Menu", ImVec2(BUTTON_WIDTH, 0.0f))) Cancel(context);
        } else {
            CentreRow(1, BUTTON_WIDTH);
            if (DialogButton("OK", ImVec2(BUTTON_WIDTH, 0.0f))) Cancel(context);
        }
    }
    ImGui::End();
}

void CHighScoreDialog::Accept(IDialogContext& context) {
    if (newEntry_ < 0 || closed_) {
        Cancel(context);
        return;
    }
    // Straight after a game, as its banner says: Enter plays again.
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::SOLO_GAME);
}

void CHighScoreDialog::Cancel(IDialogContext& context) {
    if (closed_) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MAIN_MENU);
}
