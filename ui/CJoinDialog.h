#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "CDialog.h"
#include "CSessionConnector.h"

// "Join a game": draws the session connector's model (name and address, the search button,
// the sessions found, Join and Cancel) and hands the player's clicks to it. The connector
// does the work; this dialog only shows it and ends when the connector is finished.
class CJoinDialog final : public CDialog {
public:
    // Called after the dialog has closed with the connector's result (connected or left).
    using FinishedCallback = std::function<void(int32_t dialogResult)>;

    // onlineSiteName names the online games server on its button; openOnlineGames opens
    // that page in the browser (and ends the program, see OpenOnlineGamesAndQuit).
    CJoinDialog(CSessionConnector& connector, const std::string& onlineSiteName,
                std::function<void()> openOnlineGames, FinishedCallback finished);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;

    // The list as the last frame showed it.
    const CSessionConnector::ListView& ShownList() const { return shown_; }

private:
    void CheckFinished(IDialogContext& context);
    void ShowMessages(IDialogContext& context);

    CSessionConnector& connector_;
    std::string onlineButton_;
    std::function<void()> openOnlineGames_;
    FinishedCallback finished_;
    CSessionConnector::ListView shown_;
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
