// SPDX-License-Identifier: GPL-3.0-or-later
// The current game: the one session, the gate its records pass, its services and its end.
#include "CGameApp.h"
#include "CGameScreen.h"
#include "CMessageZone.h"
#include "CReplayRecorder.h"

CShellFlags CGameApp::Flags() const {
    CShellFlags flags;
    flags.soloGame = KeepsHighScores();
    flags.serverRunning = session && session->Server();
    flags.inNetworkGame = WithOthers();
    return flags;
}

SessionServices CGameApp::Services() {
    // The waits of a session's end run on the closer's thread: a plain sleep.
    SessionServices services{*timers, random, GateTo(eventQueue), *sound, settings.get(), {}};
    if (settings->GetInt(CSettings::PORT_MAPPING, 1) != 0)
        services.portMapper = [] { return std::make_unique<CPortMapper>(); };
    return services;
}

IEventSink& CGameApp::GateTo(IEventSink& target) {
    gates.push_back(std::make_unique<CEventGate>(target));
    nextGate = gates.back().get();
    return *nextGate;
}

void CGameApp::SetSession(std::unique_ptr<ISession> next) {
    EndSession();
    session = std::move(next);
    sessionGate = nextGate;
    nextGate = nullptr;
    if (screen) screen->SetEngine(SessionEngine());
}

void CGameApp::EndSession(bool leaving) {
    if (screen) screen->SetEngine(nullptr);
    // Nothing the game raises from now on, or raised and not yet shown, reaches the screen.
    if (sessionGate) {
        sessionGate->Close();
        sessionGate = nullptr;
        eventQueue.DiscardRaised();
    }
    if (session && session->SaysGoodbye()) {
        if (leaving) session->SetLeaveWait(ISession::LEAVE_WAIT_MS);
        if (!closer) closer = std::make_unique<CSessionCloser>();
        closer->Close(std::move(session));
    }
    session.reset();
    // The round that was being recorded, if any, is kept as it stands.
    if (recorder) recorder->Finish();
    controls.ForgetEngine();  // a later engine may come at the same address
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
    EndSession(true);
}

void CGameApp::NetworkGameLost() {
    // Only a game someone else hosts: a host keeps its own server for the players on it.
    if (!session || !session->EndsWhenLinkLost()) return;
    SetGameRunning(false);
    input.CloseChat();
    EndSession();
}

void CGameApp::ReplaceSession(std::unique_ptr<ISession> next) {
    session = std::move(next);
    if (screen) screen->SetEngine(SessionEngine());
}

void CGameApp::WaitForLeftSessions() {
    if (closer) closer->WaitIdle();
}
