#include "CHelpDialog.h"

#include <imgui.h>

#include <algorithm>

#include "DialogStyle.h"
#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float MARGIN = 12.0f;        // between the dialog and the screen's edges
constexpr float MAX_WIDTH = 860.0f;    // lines longer than this read badly
constexpr float LIST_MIN_WIDTH = 150.0f;  // the sections' titles, as wide as the longest
constexpr float LIST_MAX_WIDTH = 280.0f;
constexpr float BUTTON_WIDTH = 110.0f;

void Heading(const std::string& text) {
    ImFont* bold = DialogBoldFont();
    if (bold) ImGui::PushFont(bold);
    ImGui::PushStyleColor(ImGuiCol_Text, DialogGold());
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
    if (bold) ImGui::PopFont();
}

void Table(const HelpBlock& block, int id) {
    size_t columns = 1;
    for (const auto& row : block.rows) columns = std::max(columns, row.size());
    const ImGuiTableFlags flags =
        ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;
    ImGui::PushID(id);
    if (ImGui::BeginTable("##table", static_cast<int>(columns), flags)) {
        bool first = true;
        for (const auto& row : block.rows) {
            ImGui::TableNextRow();
            const bool heading = first && block.headerRow;
            for (size_t c = 0; c < row.size(); ++c) {
                ImGui::TableSetColumnIndex(static_cast<int>(c));
                if (heading)
                    Heading(row[c]);
                else
                    ImGui::TextWrapped("%s", row[c].c_str());
            }
            first = false;
        }
        ImGui::EndTable();
    }
    ImGui::PopID();
}
}  // namespace

CHelpDialog::CHelpDialog(const std::string& programFolder) {
    std::string folder = programFolder.empty() ? "." : programFolder;
    if (folder.back() != '/') folder += '/';
    page_ = folder + "help/index.html";
    sections_ = ReadHelpPage(page_);
}

void CHelpDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    // As large as the screen lets it, so that it reads at 800 x 600 too.
    // The window sizes itself to its panes, which are made to fill it.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = std::min(MAX_WIDTH, screenWidth - 2 * MARGIN);
    const float height = screenHeight - 2 * MARGIN;
    const float buttonRow = ImGui::GetFrameHeight() + 2 * style.ItemSpacing.y;
    const float paneHeight =
        std::max(100.0f, height - 2 * style.WindowPadding.y - ImGui::GetFrameHeight() - buttonRow);
    float listWidth = LIST_MIN_WIDTH;
    for (const HelpSection& section : sections_)
        listWidth = std::max(listWidth, ImGui::CalcTextSize(section.title.c_str()).x +
                                            2 * (style.FramePadding.x + style.WindowPadding.x));
    listWidth = std::min(listWidth, LIST_MAX_WIDTH);
    const float textWidth =
        std::max(200.0f, width - 2 * style.WindowPadding.x - listWidth - style.ItemSpacing.x);
    if (BeginDialogWindow("Help###Help", screenWidth, screenHeight)) {
        if (sections_.empty()) {
            ImGui::PushTextWrapPos(listWidth + textWidth);
            ImGui::TextWrapped("%s\n%s", MISSING, page_.c_str());
            ImGui::PopTextWrapPos();
        } else {
            if (BeginDialogList("##sections", ImVec2(listWidth, paneHeight))) {
                for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
                    ImGui::PushID(i);
                    if (ListEntry(sections_[static_cast<size_t>(i)].title.c_str(), i == shown_))
                        shown_ = i;
                    ImGui::PopID();
                }
                EndDialogList();
            }
            ImGui::SameLine();
            ImGui::BeginChild("##text", ImVec2(textWidth, paneHeight), true);
            if (scrolledFor_ != shown_) {
                ImGui::SetScrollY(0.0f);
                scrolledFor_ = shown_;
            }
            // The keys scroll the text while the focus stays in the list.
            const float page = ImGui::GetWindowHeight() * 0.8f;
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_PageDown)))
                ImGui::SetScrollY(ImGui::GetScrollY() + page);
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_PageUp)))
                ImGui::SetScrollY(ImGui::GetScrollY() - page);
            if (shown_ >= 0 && shown_ < static_cast<int>(sections_.size()))
                DrawSection(sections_[static_cast<size_t>(shown_)], ImGui::GetContentRegionAvail().x);
            ImGui::EndChild();
        }
        ImGui::Spacing();
        CentreRow(1, BUTTON_WIDTH);
        if (DialogButton("Back", ImVec2(BUTTON_WIDTH, 0.0f))) Cancel(context);
    }
    ImGui::End();
}

void CHelpDialog::DrawSection(const HelpSection& section, float width) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    Heading(section.title);
    ImGui::Separator();
    int tables = 0;
    for (const HelpBlock& block : section.blocks) {
        switch (block.kind) {
            case HelpBlock::Kind::Heading:
                ImGui::Spacing();
                Heading(block.text);
                break;
            case HelpBlock::Kind::Paragraph:
                ImGui::TextWrapped("%s", block.text.c_str());
                ImGui::Spacing();
                break;
            case HelpBlock::Kind::Item:
                ImGui::TextUnformatted(block.marker.c_str());
                ImGui::SameLine(ImGui::GetFontSize() * 1.6f);
                ImGui::TextWrapped("%s", block.text.c_str());
                break;
            case HelpBlock::Kind::Table:
                Table(block, tables++);
                ImGui::Spacing();
                break;
        }
    }
    ImGui::PopTextWrapPos();
}

void CHelpDialog::Cancel(IDialogContext& context) {
    if (closed_) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MAIN_MENU);
}
