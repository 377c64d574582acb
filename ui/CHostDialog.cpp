#include "CHostDialog.h"

#include <imgui.h>

#include "CSettings.h"
#include "DialogWidgets.h"
#include "PlayerName.h"
#include "IModeCommands.h"

namespace {
// In place of "Submit game on LIST" when the build and the settings name no list.
constexpr const char* NO_LIST_LABEL = "No online games list is set up (ListServer in settings.ini)";
constexpr float FIELD_WIDTH = 240.0f;
constexpr float BUTTON_WIDTH = 100.0f;

constexpr const char* NAME_LABEL = "Your name :";
constexpr const char* SESSION_LABEL = "Session's name :";
constexpr const char* PLAYERS_LABEL = "Number of players :";

// Ends on SameLine, so the widget drawn next lands on this row at the given column.
void Label(const char* text, float column) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine(column);
}
}  // namespace

// Spaces and tabs around the number are ignored: " 12 " gives 12, while "1 2", "-4" and "17" give
// 2.
int TypedPlayerCount(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) return CHostDialog::MIN_PLAYERS;
    long value = 0;
    for (size_t i = begin; i <= end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return CHostDialog::MIN_PLAYERS;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never passes 169 (16 * 10 + 9) and a long run of
        // digits cannot overflow.
        if (value > CHostDialog::MAX_PLAYERS) return CHostDialog::MIN_PLAYERS;
    }
    if (value < CHostDialog::MIN_PLAYERS) return CHostDialog::MIN_PLAYERS;
    return static_cast<int>(value);
}

CHostDialog::CHostDialog(CSettings& settings, const std::string& listServerName)
    : settings_(settings),
      submitLabel_(listServerName.empty() ? NO_LIST_LABEL : "Submit game on " + listServerName),
      listNamed_(!listServerName.empty()) {
    name_ = StoredPlayerName(settings_);
    session_ = settings_.GetString(CSettings::SESSION_NAME, CSettings::DEFAULT_SESSION_NAME);
    submit_ = listNamed_ && settings_.GetInt(CSettings::SUBMIT, 0) == 1;
    // The count hosted last time comes back; the arrows step on from the nearest step.
    const int stored = settings_.GetInt(PLAYERS_SETTING, PLAYER_STEPS[0]);
    if (stored >= MIN_PLAYERS && stored <= MAX_PLAYERS) {
        while (position_ + 1 < STEP_COUNT && PLAYER_STEPS[position_ + 1] <= stored) ++position_;
        players_ = std::to_string(stored);
    } else {
        players_ = std::to_string(PLAYER_STEPS[position_]);
    }
}

// Steps from the last list position, whatever was typed: with position_ at 0 and 10 in the field,
// up shows 3. At either end of the list the position stays put.
void CHostDialog::StepPlayers(int delta) {
    position_ += delta;
    if (position_ < 0) position_ = 0;
    if (position_ >= STEP_COUNT) position_ = STEP_COUNT - 1;
    players_ = std::to_string(PLAYER_STEPS[position_]);
}

void CHostDialog::CommitPlayersField() { players_ = std::to_string(TypedPlayerCount(players_)); }

void CHostDialog::Host(IDialogContext& context) {
    if (closed_) return;
    closed_ = true;
    CommitPlayersField();
    const int tables = TypedPlayerCount(players_);
    settings_.SetSubmit(submit_);
    settings_.SetPlayerName(name_);
    settings_.SetSessionName(session_);
    settings_.SetTableCount(tables);
    KeepPlayerName(settings_, name_);
    settings_.SetString(CSettings::SESSION_NAME, session_);
    settings_.SetInt(CSettings::SUBMIT, submit_ ? 1 : 0);
    settings_.SetInt(PLAYERS_SETTING, tables);
    context.EndDialog();
    context.GiveCommand(ModeCommandId::HOST);
}

void CHostDialog::Cancel(IDialogContext& context) {
    if (closed_) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MULTIPLAYER_MENU);
}

void CHostDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("Host a game###Host", screenWidth, screenHeight)) {
        const float column = LabelColumn({NAME_LABEL, SESSION_LABEL, PLAYERS_LABEL});
        Label(NAME_LABEL, column);
        ImGui::SetNextItemWidth(FIELD_WIDTH);
        PlayerNameField("##name", name_);

        Label(SESSION_LABEL, column);
        ImGui::SetNextItemWidth(FIELD_WIDTH);
        TextField("##session", session_, CSettings::MAX_STRING_LENGTH);

        Label(PLAYERS_LABEL, column);
        ImGui::SetNextItemWidth(60.0f);
        TextField("##players", players_, 8, ImGuiInputTextFlags_CharsDecimal);
        if (ImGui::IsItemDeactivated()) CommitPlayersField();
        ImGui::SameLine();
        if (ImGui::ArrowButton("##up", ImGuiDir_Up)) StepPlayers(+1);
        ImGui::SameLine();
        if (ImGui::ArrowButton("##down", ImGuiDir_Down)) StepPlayers(-1);

        ImGui::BeginDisabled(!listNamed_);
        ImGui::Checkbox(submitLabel_.c_str(), &submit_);
        ImGui::EndDisabled();
        ImGui::Spacing();
        CentreRow(2, BUTTON_WIDTH);
        if (DialogButton("Host", ImVec2(BUTTON_WIDTH, 0.0f))) Host(context);
        ImGui::SameLine();
        if (DialogButton("Cancel", ImVec2(BUTTON_WIDTH, 0.0f))) Cancel(context);
    }
    ImGui::End();
}
