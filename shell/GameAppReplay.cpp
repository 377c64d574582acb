// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: a recorded round watched on the real game screen, steered by keys.
#include <SDL.h>

#include "CGameApp.h"
#include "CGameScreen.h"
#include "CMessageZone.h"
#include "CReplayLibrary.h"
#include "CReplaySession.h"
#include "CStatusBar.h"
#include "IReplayControls.h"

bool CGameApp::WatchReplay(const std::string& path) {
    ReplayFile file;
    std::string error;
    if (!CReplayLibrary::Load(path, file, error)) {
        boxes.Post(NETWORK_CAPTION, error);
        return false;
    }
    LeaveSession();
    // The replay's events reach the screen through the queue like a game's; before it starts
    // again from its beginning, what it queued is shown so that nothing comes after the reset.
    // The message lines go too: the replay brings back the ones said before its new place.
    game.Set(std::make_unique<CReplaySession>(game.Services(), std::move(file), [this] {
        if (Screen()) Screen()->ClearAll();
    }));
    if (Screen()) Screen()->AddGameMessage(REPLAY_KEYS_HELP);
    return true;
}

bool CGameApp::ReplayKey(SDL_Keycode sym) {
    IReplayControls* replay = Session() ? Session()->Replay() : nullptr;
    if (!replay) return false;
    screens.Drain(true);
    switch (sym) {
        case SDLK_SPACE: case SDLK_p: replay->TogglePause(); break;
        case SDLK_RIGHT: replay->SeekBy(5); break;
        case SDLK_LEFT: replay->SeekBy(-5); break;
        case SDLK_UP: case SDLK_PLUS: case SDLK_KP_PLUS: replay->Faster(); break;
        case SDLK_DOWN: case SDLK_MINUS: case SDLK_KP_MINUS: replay->Slower(); break;
        case SDLK_n: case SDLK_PAGEDOWN: replay->NextHighlight(); break;
        case SDLK_TAB: case SDLK_v: replay->NextPointOfView(); break;
        default: return true;  // a replay takes no game keys
    }
    gameWindow.Frames().Touch();
    ShowReplayStatus();
    return true;
}

void CGameApp::ShowReplayStatus() {
    if (!Screen()) return;
    const IReplayControls* replay = Session() ? Session()->Replay() : nullptr;
    const std::string line = replay ? replay->StatusLine() : std::string();
    if (Screen()->StatusBar() && line != Screen()->StatusBar()->Text()) {
        Screen()->ShowStatus(line);
        gameWindow.Frames().Touch();
    }
}
