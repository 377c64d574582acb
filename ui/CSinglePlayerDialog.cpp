/*
 * Lets the player start a game alone or set up one against the computer. The constructor loads the
 * last choice and forces it into range, and the step and set methods keep it there while Draw
 * shows it. Every way out goes through Close, which ends the dialog once and gives the command for
 * what comes next. PlayComputer is the one exit that writes the choice to the settings.
 */
#include "CSinglePlayerDialog.h"

#include <imgui.h>

#include <algorithm>

#include "CDialogGlyphs.h"
#include "CSettings.h"
#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float WIDE_BUTTON = 260.0f;
constexpr float BUTTON_WIDTH = 120.0f;
constexpr const char* OPPONENTS_LABEL = "Opponents :";
constexpr const char* LEVEL_LABEL = "Level :";
constexpr const char* TOP_LEVEL_LABEL = "Up to :";
constexpr const char* ONE_LEVEL = "the same level";
// One name for each level from MIN_LEVEL to MAX_LEVEL, in order; a wider range needs more entries
// here.
constexpr const char* LEVEL_NAMES[] = {"1 - beginner", "2 - casual", "3 - good", "4 - expert",
                                       "5 - strong"};
}  // namespace

CSinglePlayerDialog::CSinglePlayerDialog(CSettings& settings)
    : settings_(settings),
      opponents_(std::clamp(settings.GetInt(CSettings::COMPUTER_OPPONENTS, DEFAULT_OPPONENTS),
                            MIN_OPPONENTS, MAX_OPPONENTS)),
      level_(std::clamp(settings.GetInt(CSettings::COMPUTER_LEVEL, DEFAULT_LEVEL), MIN_LEVEL,
                        MAX_LEVEL)),
      topLevel_(0) {
    // Done in the body because SetTopLevel compares with level_, which must already be in range.
    SetTopLevel(settings.GetInt(CSettings::COMPUTER_TOP_LEVEL, 0));
}

// Clamps before indexing, so 0 gives "1 - beginner" and 9 gives "5 - strong" rather than reading
// outside the array.
const char* CSinglePlayerDialog::LevelName(int level) {
    return LEVEL_NAMES[std::clamp(level, MIN_LEVEL, MAX_LEVEL) - MIN_LEVEL];
}

// At either limit a further step changes nothing: 15 + 1 stays 15.
void CSinglePlayerDialog::StepOpponents(int delta) {
    opponents_ = std::clamp(opponents_ + delta, MIN_OPPONENTS, MAX_OPPONENTS);
}

// Runs the top level through its check again, as the new level may have reached it. With a top of
// 4, going to level 3 keeps it, while going to level 4 resets it to 0.
void CSinglePlayerDialog::SetLevel(int level) {
    level_ = std::clamp(level, MIN_LEVEL, MAX_LEVEL);
    SetTopLevel(topLevel_);
}

// At level 3, a request for 5 is kept, 9 is cut to 5, and 3 or less becomes 0, which stands for a
// single level.
void CSinglePlayerDialog::SetTopLevel(int level) {
    topLevel_ = level > level_ ? std::min(level, MAX_LEVEL) : 0;
}

void CSinglePlayerDialog::Close(IDialogContext& context, ModeCommandId command) {
    if (closed_) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(command);
}

void CSinglePlayerDialog::PlayAlone(IDialogContext& context) {
    Close(context, ModeCommandId::SOLO_GAME);
}

// Checks closed_ itself, although Close does too, so that a late call cannot write the settings
// after the dialog has ended.
void CSinglePlayerDialog::PlayComputer(IDialogContext& context) {
    if (closed_) return;
    settings_.SetInt(CSettings::COMPUTER_OPPONENTS, opponents_);
    settings_.SetInt(CSettings::COMPUTER_LEVEL, level_);
    settings_.SetInt(CSettings::COMPUTER_TOP_LEVEL, topLevel_);
    Close(context, ModeCommandId::COMPUTER_GAME);
}

void CSinglePlayerDialog::Cancel(IDialogContext& context) {
    Close(context, ModeCommandId::MAIN_MENU);
}

void CSinglePlayerDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("Single Player###SinglePlayer", screenWidth, screenHeight)) {
        CentreRow(1, WIDE_BUTTON);
        if (DialogButton("Play alone", ImVec2(WIDE_BUTTON, 0.0f))) PlayAlone(context);
        ImGui::Spacing();
        ImGui::Separator();
        CentredText("Against the computer");
        // One column worked out from all three labels, so that the controls beside them line up.
        const float column = LabelColumn({OPPONENTS_LABEL, LEVEL_LABEL, TOP_LEVEL_LABEL});
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(OPPONENTS_LABEL);
        ImGui::SameLine(column);
        ImGui::Text("%2d", opponents_);
        ImGui::SameLine();
        if (ImGui::ArrowButton("##more", ImGuiDir_Up)) StepOpponents(+1);
        ImGui::SameLine();
        if (ImGui::ArrowButton("##fewer", ImGuiDir_Down)) StepOpponents(-1);

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(LEVEL_LABEL);
        ImGui::SameLine(column);
        ImGui::SetNextItemWidth(160.0f);
        if (BeginDialogCombo("##level", LevelName(level_))) {
            for (int level = MIN_LEVEL; level <= MAX_LEVEL; ++level)
                if (ImGui::Selectable(LevelName(level), level == level_)) SetLevel(level);
            ImGui::EndCombo();
            ListenToShownTexts();  // the list's end ended the listening too
        }
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(TOP_LEVEL_LABEL);
        ImGui::SameLine(column);
        ImGui::SetNextItemWidth(160.0f);
        if (BeginDialogCombo("##top", topLevel_ ? LevelName(topLevel_) : ONE_LEVEL)) {
            if (ImGui::Selectable(ONE_LEVEL, topLevel_ == 0)) SetTopLevel(0);
            // Starts just above the chosen level, so at MAX_LEVEL the single-level entry is the
            // only one left.
            for (int level = level_ + 1; level <= MAX_LEVEL; ++level)
                if (ImGui::Selectable(LevelName(level), level == topLevel_)) SetTopLevel(level);
            ImGui::EndCombo();
        }
        ImGui::Spacing();
        CentreRow(1, WIDE_BUTTON);
        if (DialogButton("Against the computer", ImVec2(WIDE_BUTTON, 0.0f))) PlayComputer(context);
        ImGui::Spacing();
        ImGui::Separator();
        CentreRow(1, BUTTON_WIDTH);
        if (DialogButton("Back", ImVec2(BUTTON_WIDTH, 0.0f))) Cancel(context);
    }
    ImGui::End();
}
