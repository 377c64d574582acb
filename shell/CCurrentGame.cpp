// SPDX-License-Identifier: GPL-3.0-or-later
// The current game: the one session, the gate its records pass, its services and its end,
// and the recorder every network round passes on its way to the screen.
#include "CCurrentGame.h"

#include <algorithm>

#include "CGameApp.h"
#include "CGameScreen.h"
#include "CReplayRecorder.h"

CCurrentGame::CCurrentGame(CGameApp& app) : app(app) {}

CCurrentGame::~CCurrentGame() = default;

void CCurrentGame::Close() {
    closer.reset();
    recorder.reset();
    replays.reset();  // writes the rounds still queued
}

SessionServices CCurrentGame::Services() {
    // The waits of a session's end run on the closer's thread: a plain sleep.
    SessionServices services{app.Timers(), app.Random(), GateTo(app.Events()), app.Sound(), &app.Settings(), {}};
    if (app.Settings().GetInt(CSettings::PORT_MAPPING, 1) != 0)
        services.portMapper = [] { return std::make_unique<CPortMapper>(); };
    return services;
}

IEventSink& CCurrentGame::GateTo(IEventSink& target) {
    gates.push_back(std::make_unique<CEventGate>(target));
    nextGate = gates.back().get();
    return *nextGate;
}

void CCurrentGame::Set(std::unique_ptr<ISession> next) {
    End();
    session = std::move(next);
    sessionGate = nextGate;
    nextGate = nullptr;
    if (CGameScreen* screen = app.Screen()) screen->SetEngine(Engine());
}

void CCurrentGame::End(bool leaving) {
    if (CGameScreen* screen = app.Screen()) screen->SetEngine(nullptr);
    // Nothing the game raises from now on, or raised and not yet shown, reaches the screen.
    if (sessionGate) {
        sessionGate->Close();
        sessionGate = nullptr;
        app.Events().DiscardRaised();
    }
    if (session && session->SaysGoodbye()) {
        if (leaving) session->SetLeaveWait(ISession::LEAVE_WAIT_MS);
        if (!closer) closer = std::make_unique<CSessionCloser>();
        closer->Close(std::move(session));
    }
    session.reset();
    // The round that was being recorded, if any, is kept as it stands.
    if (recorder) recorder->Finish();
    app.Controls().ForgetEngine();  // a later engine may come at the same address
}

void CCurrentGame::Replace(std::unique_ptr<ISession> next) {
    session = std::move(next);
    if (CGameScreen* screen = app.Screen()) screen->SetEngine(Engine());
}

void CCurrentGame::WaitForLeft() {
    if (closer) closer->WaitIdle();
}

void CCurrentGame::MakeRecorder() {
    const std::string folder =
        app.Settings().GetString(CSettings::REPLAY_FOLDER, CReplayLibrary::DefaultFolder());
    const int32_t kept = app.Settings().GetInt(CSettings::REPLAYS_KEPT,
                                          static_cast<int32_t>(CReplayLibrary::DEFAULT_KEEP));
    // 0: the player keeps no replays, so none is recorded (those already there stay listed);
    // a negative count means nothing and is the default.
    const size_t keep = kept < 0 ? CReplayLibrary::DEFAULT_KEEP : static_cast<size_t>(kept);
    CReplayLibrary::Keeping keeping;
    const int32_t minSeconds = app.Settings().GetInt(CSettings::REPLAY_MIN_SECONDS,
                                                static_cast<int32_t>(keeping.minRoundMs / 1000));
    if (minSeconds >= 0) keeping.minRoundMs = static_cast<uint32_t>(std::min(minSeconds, 3600)) * 1000;
    const int32_t evictions = app.Settings().GetInt(CSettings::REPLAY_EVICTIONS_PER_MINUTE,
                                               static_cast<int32_t>(keeping.evictionsPerMinute));
    if (evictions >= 0) keeping.evictionsPerMinute = static_cast<size_t>(evictions);
    replays = std::make_unique<CReplayLibrary>(folder, std::max<size_t>(keep, 1), keeping);
    if (keep == 0) return;
    // Said in the message lines; the queue takes records from any thread.
    replays->OnWriteFailure([this](const std::string& sentence) {
        TextEventRecord notice;
        notice.kind = static_cast<int32_t>(TextEventKind::NOTICE);
        notice.text = sentence;
        app.Events().RaiseTextEvent(notice);
    });
    recorder = std::make_unique<CReplayRecorder>(
        app.Events(), app.Sound(), [this] { return app.Timers().NowMs(); },
        [this](ReplayFile&& round) { replays->Save(std::move(round)); });
}

SessionServices CCurrentGame::RecordedServices() {
    if (!recorder) return Services();
    // All but where the events go: a recorded hosted game asks the router as any other.
    // (Made first: the gate made last is the one the session keeps.)
    const SessionServices plain = Services();
    SessionServices services{app.Timers(), app.Random(), GateTo(*recorder), *recorder, &app.Settings(), {}};
    services.wait = plain.wait;
    services.portMapper = plain.portMapper;
    return services;
}
