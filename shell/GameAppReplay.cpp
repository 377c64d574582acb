// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: each network round recorded on its way to the screen, and a recorded round
// watched on the real game screen, steered by keys.
#include <SDL.h>

#include <algorithm>

#include "CGameApp.h"
#include "CGameScreen.h"
#include "CMessageZone.h"
#include "CReplayLibrary.h"
#include "CReplayRecorder.h"
#include "CReplaySession.h"
#include "CStatusBar.h"
#include "IReplayControls.h"

void CGameApp::MakeReplayRecorder() {
    const std::string folder =
        settings->GetString(CSettings::REPLAY_FOLDER, CReplayLibrary::DefaultFolder());
    const int32_t kept = settings->GetInt(CSettings::REPLAYS_KEPT,
                                          static_cast<int32_t>(CReplayLibrary::DEFAULT_KEEP));
    // 0: the player keeps no replays, so none is recorded (those already there stay listed);
    // a negative count means nothing and is the default.
    const size_t keep = kept < 0 ? CReplayLibrary::DEFAULT_KEEP : static_cast<size_t>(kept);
    CReplayLibrary::Keeping keeping;
    const int32_t minSeconds = settings->GetInt(CSettings::REPLAY_MIN_SECONDS,
                                                static_cast<int32_t>(keeping.minRoundMs / 1000));
    if (minSeconds >= 0) keeping.minRoundMs = static_cast<uint32_t>(std::min(minSeconds, 3600)) * 1000;
    const int32_t evictions = settings->GetInt(CSettings::REPLAY_EVICTIONS_PER_MINUTE,
                                               static_cast<int32_t>(keeping.evictionsPerMinute));
    if (evictions >= 0) keeping.evictionsPerMinute = static_cast<size_t>(evictions);
    replays = std::make_unique<CReplayLibrary>(folder, std::max<size_t>(keep, 1), keeping);
    if (keep == 0) return;
    // Said in the message lines; the queue takes records from any thread.
    replays->OnWriteFailure([this](const std::string& sentence) {
        TextEventRecord notice;
        notice.kind = static_cast<int32_t>(TextEventKind::NOTICE);
        notice.text = sentence;
        eventQueue.RaiseTextEvent(notice);
    });
    recorder = std::make_unique<CReplayRecorder>(
        eventQueue, *sound, [this] { return timers->NowMs(); },
        [this](ReplayFile&& round) { replays->Save(std::move(round)); });
}

SessionServices CGameApp::RecordedServices() {
    if (!recorder) return Services();
    // All but where the events go: a recorded hosted game asks the router as any other.
    // (Made first: the gate made last is the one the session keeps.)
    const SessionServices plain = Services();
    SessionServices services{*timers, random, GateTo(*recorder), *recorder, settings.get(), {}};
    services.wait = plain.wait;
    services.portMapper = plain.portMapper;
    return services;
}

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
    SetSession(std::make_unique<CReplaySession>(Services(), std::move(file), [this] {
        if (screen) screen->ClearAll();
    }));
    if (screen) screen->AddGameMessage(REPLAY_KEYS_HELP);
    return true;
}

bool CGameApp::ReplayKey(SDL_Keycode sym) {
    IReplayControls* replay = session ? session->Replay() : nullptr;
    if (!replay) return false;
    DrainEvents(true);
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
    if (!screen) return;
    const IReplayControls* replay = session ? session->Replay() : nullptr;
    const std::string line = replay ? replay->StatusLine() : std::string();
    if (screen->StatusBar() && line != screen->StatusBar()->Text()) {
        screen->ShowStatus(line);
        gameWindow.Frames().Touch();
    }
}
