#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CDialog.h"
#include "COnlineGames.h"
#include "CSessionConnector.h"

// The texts of the online games beside the local search.
namespace OnlineGamesText {
constexpr const char* LABEL = "Online games:";
constexpr const char* LOADING = "Asking the online games list...";
constexpr const char* FAILED = "The online games list cannot be reached.";
constexpr const char* NONE = "No online game right now.";
constexpr const char* NOT_SET_UP =
    "No online games list is set up: ListServer=HOST[:PORT] in settings.ini names one.";
}  // namespace OnlineGamesText

// "Join a game": draws the session connector's model (name and address, the search button,
// the sessions found, Join, Watch and Cancel) and hands the player's clicks to it, and below it the
// games of the online list; a selection there joins that game. The connector does the work;
// this dialog only shows it and ends when the connector is finished.
class CJoinDialog final : public CDialog {
public:
    // The address typed for the last game joined, proposed the next time.
    static constexpr const char* ADDRESS_SETTING = "JoinAddress";
    // Called after the dialog has closed with the connector's result (connected or left).
    using FinishedCallback = std::function<void(int32_t dialogResult)>;

    // onlineSiteName names the online games server on its button; openOnlineGames opens
    // that page in the browser (and ends the program, see OpenOnlineGamesAndQuit).
    // `online` (may be null: no online list) must outlive the dialog.
    CJoinDialog(CSessionConnector& connector, const std::string& onlineSiteName,
                std::function<void()> openOnlineGames, FinishedCallback finished,
                const IOnlineGames* online = nullptr);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;

    // The list as the last frame showed it.
    const CSessionConnector::ListView& ShownList() const { return shown_; }
    // The online list's lines as the last frame showed them, and the one selected (-1 none).
    const std::vector<std::string>& ShownOnline() const { return onlineLines_; }
    int OnlineSelected() const { return onlineSelected_; }
    // A click on an online line (what the list box does; tests call it directly).
    void SelectOnline(int line);
    // The Join (or Watch) button: the online game selected, or else the local one.
    void JoinSelected(bool watch = false);
    // "Name (players/tables) host:port".
    static std::string OnlineLine(const OnlineGame& game);

private:
    void CheckFinished(IDialogContext& context);
    void ShowMessages(IDialogContext& context);
    void DrawOnlineList(bool& join);
    float ListHeight() const;

    CSessionConnector& connector_;
    std::string onlineButton_;
    std::string onlineSiteName_;  // empty: no online games list is named
    std::function<void()> openOnlineGames_;
    FinishedCallback finished_;
    CSessionConnector::ListView shown_;
    const IOnlineGames* online_;
    OnlineGamesView onlineView_;
    std::vector<std::string> onlineLines_;
    int onlineSelected_ = -1;    // a click on a local line clears it
    std::string onlineAddress_;  // of the selected line: the list may move under it
    std::string name_;
    std::string address_;
    bool opened_ = false;
    bool ended_ = false;
};

class CProcessLauncher;
class ISettings;
// The online games button: opens the online games page in the browser, then ends the
// program at once with exit code 1; the copy started from the page's link takes over.
void OpenOnlineGamesAndQuit(const CProcessLauncher& launcher, const ISettings& settings);
