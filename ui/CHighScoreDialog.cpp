#include "CHighScoreDialog.h"

#include <imgui.h>

#include <string>

#include "CSettings.h"
#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float NAME_WIDTH = 200.0f;
constexpr float SCORE_WIDTH = 95.0f;
}  // namespace

void CHighScoreDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("High Scores###HighScores", screenWidth, screenHeight)) {
        const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                      ImGuiTableFlags_SizingFixedFit;
        if (ImGui::BeginTable("##scores", 2, flags)) {
            ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, NAME_WIDTH);
            ImGui::TableSetupColumn("Score", ImGuiTableColumnFlags_WidthFixed, SCORE_WIDTH);
            ImGui::TableHeadersRow();
            for (const HighScoreEntry& entry : settings_.HighScores()) {
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                ImGui::TextUnformatted(entry.name.c_str());
                ImGui::TableSetColumnIndex(1);
                const std::string points = std::to_string(entry.points);
                const float room = ImGui::GetContentRegionAvail().x;
                const float width = ImGui::CalcTextSize(points.c_str()).x;
                if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - width);
                ImGui::TextUnformatted(points.c_str());
            }
            ImGui::EndTable();
        }
        ImGui::Spacing();
        CentreRow(1, 100.0f);
        if (DialogButton("OK", ImVec2(100.0f, 0.0f))) Cancel(context);
    }
    ImGui::End();
}

void CHighScoreDialog::Cancel(IDialogContext& context) {
    if (closed_) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MAIN_MENU);
}
