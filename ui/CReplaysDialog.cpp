/*
 * Lists replay files under readable captions and passes the chosen one on to be watched. The
 * constructor makes a caption for each file, while the details are fetched when Draw first asks
 * for them through Details. The lists of files, captions, details and described flags run in
 * parallel, and selected_ indexes them all. Watch and Cancel each close the dialog once.
 */
#include "CReplaysDialog.h"

#include <imgui.h>

#include <utility>

#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float LIST_WIDTH = 320.0f;
constexpr int LIST_LINES = 10;
constexpr float BUTTON_WIDTH = 100.0f;
}  // namespace

CReplaysDialog::CReplaysDialog(std::vector<std::string> files,
                               std::function<void(const std::string&)> choose, Describe describe)
    : files_(std::move(files)), choose_(std::move(choose)), describe_(std::move(describe)) {
    // Reads the member files_, because the parameter has been moved from by now.
    for (const std::string& file : files_) captions_.push_back(Caption(file));
    details_.resize(files_.size());
    described_.resize(files_.size(), false);
}

// Draw calls this every frame, so each description is fetched once and kept. The separate flag is
// needed because an empty text is a valid answer and must not cause another read. An index out of
// range, as with no files, gives the empty string.
const std::string& CReplaysDialog::Details() {
    static const std::string none;
    if (selected_ < 0 || selected_ >= static_cast<int>(files_.size())) return none;
    const size_t i = static_cast<size_t>(selected_);
    if (!described_[i] && describe_) details_[i] = describe_(files_[i]);
    described_[i] = true;
    return details_[i];
}

// Cuts the date and time out by position: "20261218-210405.mivreplay" becomes "2026-12-18
// 21:04:05". A name that does not have this shape comes back whole, extension included.
std::string CReplaysDialog::Caption(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // YYYYMMDD-HHMMSS[-N].mivreplay
    const bool stamped = name.size() >= 15 && name[8] == '-';
    // The first 15 characters must be digits apart from the dash at position 8. The length was
    // checked before, so the indexing stays within the name.
    for (size_t i = 0; stamped && i < 15; ++i)
        if (i != 8 && (name[i] < '0' || name[i] > '9')) return name;
    if (!stamped) return name;
    std::string caption = name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2) +
                          " " + name.substr(9, 2) + ":" + name.substr(11, 2) + ":" +
                          name.substr(13, 2);
    // A number after the time goes in brackets: in "20261218-210405-2.mivreplay" the dot is at 17,
    // so one character from 16 is taken and " (2)" is added.
    const size_t dot = name.find('.', 15);
    if (name.size() > 15 && name[15] == '-' && dot != std::string::npos)
        caption += " (" + name.substr(16, dot - 16) + ")";
    return caption;
}

void CReplaysDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("Replays###Replays", screenWidth, screenHeight)) {
        if (files_.empty()) {
            ImGui::PushTextWrapPos(LIST_WIDTH);
            ImGui::TextUnformatted(NONE_YET);
            ImGui::PopTextWrapPos();
        } else if (BeginDialogList("##replays",
                                       ImVec2(LIST_WIDTH, ImGui::GetTextLineHeightWithSpacing() *
                                                              LIST_LINES))) {
            for (int i = 0; i < static_cast<int>(captions_.size()); ++i) {
                if (ListEntry(captions_[static_cast<size_t>(i)].c_str(), i == selected_,
                              ImGuiSelectableFlags_AllowDoubleClick)) {
                    // Set before the double-click test, since Watch plays whatever selected_
                    // names.
                    selected_ = i;
                    if (ImGui::IsMouseDoubleClicked(0)) Watch(context);
                }
            }
            EndDialogList();
        }
        if (!files_.empty() && describe_) {
            // Two lines kept for the details, so that the dialog keeps its size.
            ImGui::PushTextWrapPos(LIST_WIDTH);
            const float top = ImGui::GetCursorPosY();
            ImGui::TextWrapped("%s", Details().c_str());
            const float room = ImGui::GetTextLineHeightWithSpacing() * 2;
            // Moves the cursor down if the text took less than two lines; longer text still pushes
            // the buttons down.
            if (ImGui::GetCursorPosY() < top + room) ImGui::SetCursorPosY(top + room);
            ImGui::PopTextWrapPos();
        }
        ImGui::Spacing();
        CentreRow(2, BUTTON_WIDTH);
        if (!files_.empty() && DialogButton("Watch", ImVec2(BUTTON_WIDTH, 0.0f))) Watch(context);
        // Fills the place of the missing Watch button, so Back stays where it is in a row centred
        // for two.
        if (files_.empty()) ImGui::Dummy(ImVec2(BUTTON_WIDTH, 0.0f));
        ImGui::SameLine();
        if (DialogButton("Back", ImVec2(BUTTON_WIDTH, 0.0f))) Cancel(context);
    }
    ImGui::End();
}

// The range check also covers an empty list, where selected_ is still 0 and Enter can call this.
void CReplaysDialog::Watch(IDialogContext& context) {
    if (closed_ || selected_ < 0 || selected_ >= static_cast<int>(files_.size())) return;
    closed_ = true;
    if (choose_) choose_(files_[static_cast<size_t>(selected_)]);
    context.EndDialog();
    context.GiveCommand(ModeCommandId::WATCH_REPLAY);
}

void CReplaysDialog::Cancel(IDialogContext& context) {
    if (closed_) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MAIN_MENU);
}
