#pragma once
#include <memory>
#include <optional>
#include <string>

#include "CDialog.h"
#include "CHostDiscovery.h"
#include "COnlineGames.h"
#include "CProcessLauncher.h"
#include "IModeCommands.h"

class CGameApp;

// What the menus, the dialogs, Esc and the game's end ask the program to do: the dialog each
// command opens, and the games the player starts from them (alone, against the computer,
// hosted, joined, a link from outside). The program runs every command through here after
// the events raised before it; the games themselves are the program's sessions. Window
// thread only.
class CModeCommands {
public:
    explicit CModeCommands(CGameApp& app) : app(app) {}

    void Run(ModeCommandId command);
    // Opens a dialog over the game screen (windowed first); false when none can open.
    bool OpenDialog(std::unique_ptr<CDialog> dialog);
    // Out of a round against the computer: the dialog that offers the next one.
    void OfferRetry();

    // A game to join or watch, from the command line: asked about first (AskBeforeJoining),
    // joined once the player agreed (FollowLinkIfAgreed, after each frame).
    void SetJoinAddress(const std::string& address) { joinAddress = address; }
    void SetJoinWatch(bool watch) { joinWatch = watch; }
    const std::string& JoinAddress() const { return joinAddress; }
    void AskBeforeJoining();
    void FollowLinkIfAgreed();

    // The dialog opened last ("main-menu", "join", ...).
    const std::string& OpenDialogName() const { return openDialog; }

private:
    void StartSolo();
    // Against the computer: the opponents and level the Single Player dialog kept.
    void StartComputerGame();
    void OpenJoinDialog();
    void HostNetworkGame();

    CGameApp& app;
    std::string joinAddress;
    bool joinWatch = false;  // the link asks to watch joinAddress
    std::optional<BoxAnswer> linkAnswer;  // the player's answer to a link, not acted on yet
    std::string openDialog;  // the name of the dialog opened last (the state report)
    std::string pendingReplay;  // chosen in the replays dialog, watched at its command
    int newHighScorePlace = -1;  // the entry just stored, for the table shown next
    CProcessLauncher launcher;
    CHostDiscovery discovery;
    std::unique_ptr<COnlineGames> onlineGames;  // while the join dialog is open
};
