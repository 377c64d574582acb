#include "CJoinDialog.h"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>

#include "CGameReporter.h"
#include "CProcessLauncher.h"
#include "DialogWidgets.h"
#include "PlayerName.h"

namespace {
// Wide enough for the hint shown before the first search.
constexpr float LIST_WIDTH = 580.0f;
constexpr float BUTTON_WIDTH = 100.0f;
constexpr int LIST_LINES = 8;
}  // namespace

CJoinDialog::CJoinDialog(CSessionConnector& connector, const std::string& onlineSiteName,
                         std::function<void()> openOnlineGames, FinishedCallback finished,
                         const IOnlineGames* online)
    : connector_(connector),
      onlineButton_(std::string(JoinDialogText::ONLINE_GAMES_PREFIX) + onlineSiteName),
      onlineSiteName_(onlineSiteName),
      openOnlineGames_(std::move(openOnlineGames)),
      finished_(std::move(finished)),
      online_(online) {}

std::string CJoinDialog::OnlineLine(const OnlineGame& game) {
    const std::string players = game.players < 0 ? "?" : std::to_string(game.players);
    const std::string watching =
        game.watchers > 0 ? ", " + std::to_string(game.watchers) + " watching" : std::string();
    return game.name + " (" + players + "/" + std::to_string(game.tables) + watching + ") " +
           game.address;
}

void CJoinDialog::SelectOnline(int line) {
    if (line < 0 || line >= static_cast<int>(onlineView_.games.size())) return;
    onlineSelected_ = line;
    onlineAddress_ = onlineView_.games[static_cast<size_t>(line)].address;
}

void CJoinDialog::JoinSelected(bool watch) {
    if (onlineSelected_ >= 0) {
        if (watch)
            connector_.WatchAt(onlineAddress_);
        else
            connector_.JoinAt(onlineAddress_);
    } else if (watch) {
        connector_.Watch();
    } else {
        connector_.Join();
    }
}

// With the online list, the two lists share the height of the one: the dialog keeps its size
// and every field its place.
float CJoinDialog::ListHeight() const {
    const float whole = ImGui::GetTextLineHeightWithSpacing() * LIST_LINES;
    if (!online_) return whole;
    // Below the first list come a spacing, the second list's label and its own spacing.
    const float between = 2.0f * ImGui::GetStyle().ItemSpacing.y + ImGui::GetTextLineHeight();
    return (whole - between) / 2.0f;
}

void CJoinDialog::DrawOnlineList(bool& join) {
    onlineView_ = online_->View();
    onlineLines_.clear();
    // The selection follows its game's address when a refresh reorders the list.
    int follow = -1;
    for (size_t i = 0; i < onlineView_.games.size(); ++i) {
        onlineLines_.push_back(OnlineLine(onlineView_.games[i]));
        if (onlineSelected_ >= 0 && follow < 0 && onlineView_.games[i].address == onlineAddress_)
            follow = static_cast<int>(i);
    }
    onlineSelected_ = follow;

    ImGui::Spacing();
    ImGui::TextUnformatted(OnlineGamesText::LABEL);
    if (!BeginDialogList("##online", ImVec2(LIST_WIDTH, ListHeight()))) return;
    if (onlineLines_.empty()) {
        using State = OnlineGamesView::State;
        const char* note = onlineView_.state == State::Loading    ? OnlineGamesText::LOADING
                           : onlineView_.state == State::Failed   ? OnlineGamesText::FAILED
                           : onlineView_.state == State::NotSetUp ? OnlineGamesText::NOT_SET_UP
                                                                  : OnlineGamesText::NONE;
        ImGui::TextDisabled("%s", note);
    }
    for (int i = 0; i < static_cast<int>(onlineLines_.size()); ++i) {
        ImGui::PushID(i);
        if (ListEntry(onlineLines_[static_cast<size_t>(i)].c_str(), i == onlineSelected_,
                      ImGuiSelectableFlags_AllowDoubleClick)) {
            SelectOnline(i);
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) join = true;
        }
        ImGui::PopID();
    }
    EndDialogList();
}

void CJoinDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (ended_) return;
    if (!opened_) {
        // Opened on the first frame, not at construction: a dialog the host drops never
        // starts a search.
        opened_ = true;
        connector_.Open();
        name_ = connector_.NameText();
        address_ = connector_.AddressText();
    }
    ShowMessages(context);
    shown_ = connector_.List();
    const bool searching = connector_.Searching();

    const std::string title = connector_.Title() + "###Join";
    if (BeginDialogWindow(title.c_str(), screenWidth, screenHeight)) {
        // The button, the fields and the list all end at the list's right edge.
        const float column =
            LabelColumn({JoinDialogText::NAME_LABEL, JoinDialogText::ADDRESS_LABEL});
        const float fieldWidth = LIST_WIDTH - (column - ImGui::GetStyle().WindowPadding.x);
        // Without a list there is no page to open: the button stays, greyed.
        const bool listNamed = !onlineSiteName_.empty();
        ImGui::BeginDisabled(!listNamed);
        if (DialogButton(onlineButton_.c_str(), ImVec2(LIST_WIDTH, 0.0f)) && listNamed &&
            openOnlineGames_)
            openOnlineGames_();
        ImGui::EndDisabled();

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(JoinDialogText::NAME_LABEL);
        ImGui::SameLine(column);
        ImGui::SetNextItemWidth(fieldWidth);
        if (PlayerNameField("##name", name_))
            connector_.SetNameText(name_);

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(JoinDialogText::ADDRESS_LABEL);
        ImGui::SameLine(column);
        ImGui::SetNextItemWidth(fieldWidth);
        if (TextField("##address", address_, CSessionConnector::TEXT_LIMIT))
            connector_.SetAddressText(address_);

        // A push button that stays down while the search runs.
        if (searching)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        const std::string searchLabel = connector_.SearchButtonText() + "###search";
        const bool toggle = DialogButton(searchLabel.c_str(), ImVec2(140.0f, 0.0f));
        if (searching) ImGui::PopStyleColor();
        if (toggle) connector_.ToggleSearch();

        ImGui::Spacing();
        ImGui::TextUnformatted(JoinDialogText::LIST_LABEL);
        bool join = false;
        if (BeginDialogList("##sessions", ImVec2(LIST_WIDTH, ListHeight()))) {
            for (int i = 0; i < static_cast<int>(shown_.lines.size()); ++i) {
                ImGui::PushID(i);
                if (ListEntry(shown_.lines[i].c_str(), onlineSelected_ < 0 && i == shown_.selected,
                              ImGuiSelectableFlags_AllowDoubleClick)) {
                    connector_.Select(i);
                    onlineSelected_ = -1;
                    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) join = true;
                }
                // Where the game answered from, at the right of its line.
                const std::string& at = i < static_cast<int>(shown_.addresses.size()) ? shown_.addresses[i] : std::string();
                if (!at.empty()) {
                    ImGui::SameLine(LIST_WIDTH - ImGui::CalcTextSize(at.c_str()).x - 2 * ImGui::GetStyle().FramePadding.x - ImGui::GetStyle().ScrollbarSize);
                    ImGui::TextDisabled("%s", at.c_str());
                }
                ImGui::PopID();
            }
            EndDialogList();
        }
        if (online_) DrawOnlineList(join);

        ImGui::Spacing();
        CentreRow(3, BUTTON_WIDTH);
        if (DialogButton(JoinDialogText::CANCEL, ImVec2(BUTTON_WIDTH, 0.0f))) {
            connector_.Cancel();
        }
        ImGui::SameLine();
        const bool joinEnabled = shown_.joinEnabled || onlineSelected_ >= 0;
        if (!joinEnabled) ImGui::BeginDisabled();
        if (DialogButton(JoinDialogText::JOIN, ImVec2(BUTTON_WIDTH, 0.0f))) join = true;
        ImGui::SameLine();
        bool watch = false;
        if (DialogButton(JoinDialogText::WATCH, ImVec2(BUTTON_WIDTH, 0.0f))) watch = true;
        if (!joinEnabled) ImGui::EndDisabled();
        // A double click works on any line, the message line too: the connector answers
        // that there is no game to join.
        if (join || watch) JoinSelected(watch);
    }
    ImGui::End();
    ShowMessages(context);
    CheckFinished(context);
}

void CJoinDialog::Cancel(IDialogContext& context) {
    if (ended_) return;
    connector_.Cancel();
    CheckFinished(context);
}

void CJoinDialog::ShowMessages(IDialogContext& context) {
    for (CSessionConnector::Message& m : connector_.TakeMessages()) {
        DialogMessage message;
        message.caption = std::move(m.caption);
        message.text = std::move(m.text);
        message.errorIcon = m.errorIcon;
        context.ShowMessage(std::move(message));
    }
}

void CJoinDialog::CheckFinished(IDialogContext& context) {
    if (ended_ || !connector_.Finished()) return;
    ended_ = true;
    connector_.Close();
    const int32_t result = connector_.DialogResult();
    context.EndDialog();
    if (finished_) context.AfterClose([finished = finished_, result] { finished(result); });
}

void OpenOnlineGamesAndQuit(const CProcessLauncher& launcher, const ISettings& settings) {
    const std::string page = CGameReporter::OnlineGamesPageUrl(settings);
    if (page.empty()) return;  // no list named: nothing to open, the game goes on
    launcher.Open(page);
    // At once, without our own shutdown: other threads (timers, network) are still running,
    // and destroying objects under them could crash on the way out. Settings are already
    // on disk; nothing else needs saving.
    std::fflush(nullptr);
    std::_Exit(1);
}
