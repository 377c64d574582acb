// SPDX-License-Identifier: GPL-3.0-or-later
// The game screen as the program holds it: building it, handing it the queued records, and
// what the program asks of it when a game comes or goes.
#include "CScreenHolder.h"

#include "CGameApp.h"
#include "CGameScreen.h"
#include "CInputLine.h"
#include "CMessageZone.h"

void CScreenHolder::ScreenDeleter::operator()(CGameScreen* s) const { delete s; }

void CScreenHolder::Make(CSkin& skin) {
    skin.LoadSkin(app.Settings().SkinName());
    screen.reset(new CGameScreen(skin, app.Lists(), app.Random(), app.Events(), app, app));
    screen->SetEngine(app.SessionEngine());
    screen->SetSound(&app.Sound());
    screen->BuildGameScreen();
    if (CMessageZone* chat = screen->Elements().ChatZone()) {
        const int32_t lines = app.Settings().GetInt(CSettings::CHAT_HISTORY, static_cast<int32_t>(chat->History()));
        if (lines > 0) chat->SetHistory(static_cast<size_t>(lines));
    }
    if (CInputLine* line = screen->Elements().ChatLine())
        line->SetSendLine([this](const std::string& text) { app.Input().SendChatLine(text); });
}

void CScreenHolder::Drop() { screen.reset(); }

void CScreenHolder::Release() {
    if (screen) screen->ReleaseScreen();
    app.Lists().ReleaseAll();
    app.GameWindow().ReleaseObjects();
}

void CScreenHolder::Drain(bool everything) {
    // A handler may give a mode command that drains again (game over opens a dialog): the
    // queue is walked once at a time.
    if (draining || !screen) return;
    draining = true;
    size_t handed;
    do {
        handed = app.Events().Drain(*screen);
        if (handed > 0) app.GameWindow().Frames().Touch();
    } while (everything && handed > 0);
    draining = false;
}

void CScreenHolder::ClearBlockSprites() {
    if (screen) screen->ClearBlockSprites();
}

void CScreenHolder::HidePieces() {
    if (screen) screen->Piece().Hide();
}

void CScreenHolder::SetGameRunning(bool on) {
    if (screen) screen->SetGameRunning(on);
}

void CScreenHolder::LayoutGameScreen() {
    if (screen) screen->LayoutGameScreen();
}

void CScreenHolder::SetLaunchButton(int state) {
    if (screen) screen->SetLaunchButton(state);
}

void CScreenHolder::ClearRoster() {
    if (screen) screen->Names().Clear();
}

