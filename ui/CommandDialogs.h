#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CDialog.h"

class CProcessLauncher;
class CSettings;

// What the shell lends the dialogs that its mode commands open.
struct DialogServices {
    std::string programFolder;  // holds Skins/, media/, help/
    CSettings* settings = nullptr;
    const CProcessLauncher* launcher = nullptr;
    std::function<bool()> inNetworkGame;     // the main menu offers to disconnect
    std::function<uint32_t()> soloScore;     // for the new-high-score dialog
};

// The dialog a mode command opens: 2 multiplayer menu, 3 main menu, 5 host dialog,
// 9 options, 15 high scores, 16 new high score, 17 about, 33 help. nullptr for any other command.
// The shell leaves full screen first, then gives the dialog to CDialogHost::Open.
std::unique_ptr<CDialog> MakeCommandDialog(ModeCommandId command, const DialogServices& services);
