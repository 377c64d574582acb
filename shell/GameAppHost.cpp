// SPDX-License-Identifier: GPL-3.0-or-later
// What the game screen and the state report read of the program, and a game left.
#include "CGameApp.h"
#include "CGameScreen.h"
#include "CHighScoreTable.h"
#include "CMessageZone.h"
#include "CShellFlags.h"

bool CGameApp::ScoreQualifies(int32_t score) {
    return CHighScoreTable(*settings).Qualifies(static_cast<uint32_t>(score < 0 ? 0 : score));
}

int32_t CGameApp::TableCount() const { return settings->TableCount(); }
void CGameApp::SetTableCount(int32_t count) { settings->SetTableCount(count); }
bool CGameApp::MusicOn() const { return settings->Music(); }

CShellFlags CGameApp::Flags() const {
    CShellFlags flags;
    flags.soloGame = KeepsHighScores();
    flags.serverRunning = Session() && Session()->Server();
    flags.inNetworkGame = WithOthers();
    return flags;
}

void CGameApp::LeaveSession() {
    screens.SetGameRunning(false);
    screens.HidePieces();
    screens.ClearBlockSprites();
    screens.SetLaunchButton(CButtonElement::DISABLED);
    screens.ClearRoster();
    input.CloseChat();
    if (CGameScreen* screen = Screen()) {
        screen->ForgetShareLink();
        // The game's chat and messages go with it.
        if (CMessageZone* chat = screen->Elements().ChatZone()) chat->Empty();
    }
    // The session says goodbye, waits for its last messages and closes its server, off
    // this thread: the window answers at once.
    game.End(true);
}

void CGameApp::NetworkGameLost() {
    // Only a game someone else hosts: a host keeps its own server for the players on it.
    if (!Session() || !Session()->EndsWhenLinkLost()) return;
    screens.SetGameRunning(false);
    input.CloseChat();
    game.End();
}
