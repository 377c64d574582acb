/*
 * Makes the dialog that belongs to a mode command, filling it from the shared services. The caller
 * owns the result and must be ready for a null pointer, which means either that a required service
 * is missing or that the command has no dialog here.
 */
#include "CommandDialogs.h"

#include "CAboutBox.h"
#include "CHelpDialog.h"
#include "CHighScoreDialog.h"
#include "CHostDialog.h"
#include "CMainMenu.h"
#include "CMultiplayerMenu.h"
#include "CNewHighScoreDialog.h"
#include "COptionsDialog.h"
#include "CSettings.h"
#include "CSinglePlayerDialog.h"
#include "IModeCommands.h"
#include "ListServerName.h"

std::unique_ptr<CDialog> MakeCommandDialog(ModeCommandId command, const DialogServices& services) {
    // Both are needed for any command, even for a dialog that uses neither, so they can be
    // dereferenced freely below.
    if (!services.settings || !services.launcher) return nullptr;
    CSettings& settings = *services.settings;
    const std::string& folder = services.programFolder;
    switch (command) {
        case ModeCommandId::MULTIPLAYER_MENU:
            return std::make_unique<CMultiplayerMenu>(folder);
        case ModeCommandId::SINGLE_PLAYER_MENU:
            return std::make_unique<CSinglePlayerDialog>(settings);
        case ModeCommandId::MAIN_MENU: {
            // Asked once, when the menu is made. If no function is set, the menu is built as not
            // connected.
            const bool connected = services.inNetworkGame && services.inNetworkGame();
            return std::make_unique<CMainMenu>(folder, connected);
        }
        case ModeCommandId::HOST_DIALOG:
            return std::make_unique<CHostDialog>(settings, ListServerName(settings));
        case ModeCommandId::OPTIONS:
            return std::make_unique<COptionsDialog>(settings, folder, *services.launcher);
        case ModeCommandId::HIGH_SCORES:
            return std::make_unique<CHighScoreDialog>(settings);
        // Without a function to supply the score, the dialog gets 0.
        case ModeCommandId::NEW_HIGH_SCORE:
            return std::make_unique<CNewHighScoreDialog>(
                settings, services.soloScore ? services.soloScore() : 0);
        case ModeCommandId::HELP:
            return std::make_unique<CHelpDialog>(folder);
        case ModeCommandId::ABOUT:
            return std::make_unique<CAboutBox>(folder, ListServerAddress(settings));
        // Commands that open no dialog here, such as QUIT or JOIN, end up in this case.
        default: return nullptr;
    }
}
