// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of the game screen: building it, what the shell asks of it, and what
// goes from it when a game is left.
#include "CGameApp.h"
#include "CGameScreen.h"
#include "CHighScoreTable.h"
#include "CInputLine.h"
#include "CMessageZone.h"
#include "CShellFlags.h"

// Owns the game screen's life for the shell and forwards the shell's requests to it. MakeScreen
// builds it once settings, skin and sound player exist. The forwarding methods test `screen`
// first, so they may be called before it is made or after DropScreen. Queued engine events reach
// the screen's handlers through DrainEvents, while AdvanceScreen moves its animation on.
void CGameApp::ScreenDeleter::operator()(CGameScreen* s) const { delete s; }

void CGameApp::MakeScreen() {
    skin->LoadSkin(settings->SkinName());
    screen.reset(new CGameScreen(*skin, lists, random, eventQueue, *this, *this));
    screen->SetEngine(SessionEngine());
    screen->SetSound(sound.get());
    screen->BuildGameScreen();
    if (CMessageZone* chat = screen->ChatZone()) {
        const int32_t lines = settings->GetInt(CSettings::CHAT_HISTORY, static_cast<int32_t>(chat->History()));
        if (lines > 0) chat->SetHistory(static_cast<size_t>(lines));
    }
    if (CInputLine* line = screen->ChatLine())
        line->SetSendLine([this](const std::string& text) { input.SendChatLine(text); });
}

void CGameApp::DropScreen() { screen.reset(); }

void CGameApp::ReleaseScreen() {
    if (screen) screen->ReleaseScreen();
    lists.ReleaseAll();
    gameWindow.ReleaseObjects();
}

void CGameApp::DrainEvents(bool everything) {
    // A handler may give a mode command that drains again (game over opens a dialog): the
    // queue is walked once at a time.
    if (draining || !screen) return;
    draining = true;
    size_t handed;
    do {
        handed = eventQueue.Drain(*screen);
        if (handed > 0) gameWindow.Frames().Touch();
    } while (everything && handed > 0);
    draining = false;
}

void CGameApp::ClearBlockSprites() {
    if (screen) screen->ClearBlockSprites();
}

void CGameApp::HidePieces() {
    if (screen) screen->HidePieces();
}

void CGameApp::SetGameRunning(bool on) {
    if (screen) screen->SetGameRunning(on);
}

void CGameApp::LayoutGameScreen() {
    if (screen) screen->LayoutGameScreen();
}

void CGameApp::SetLaunchButton(int state) {
    if (screen) screen->SetLaunchButton(state);
}

void CGameApp::ClearRoster() {
    if (screen) screen->ClearRoster();
}

bool CGameApp::ScoreQualifies(int32_t score) {
    // A negative score counts as 0: cast directly, -1 would become 4294967295 and pass for a huge
    // score.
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
    SetGameRunning(false);
    HidePieces();
    ClearBlockSprites();
    SetLaunchButton(CButtonElement::DISABLED);
    ClearRoster();
    input.CloseChat();
    if (screen) {
        screen->ForgetShareLink();
        // The game's chat and messages go with it.
        if (CMessageZone* chat = screen->ChatZone()) chat->Empty();
    }
    // The session says goodbye, waits for its last messages and closes its server, off
    // this thread: the window answers at once.
    game.End(true);
}

void CGameApp::NetworkGameLost() {
    // Only a game someone else hosts: a host keeps its own server for the players on it.
    if (!Session() || !Session()->EndsWhenLinkLost()) return;
    SetGameRunning(false);
    input.CloseChat();
    game.End();
}
