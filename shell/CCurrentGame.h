#pragma once
#include <memory>
#include <vector>

#include "CEventGate.h"
#include "CReplayLibrary.h"
#include "CSessionCloser.h"
#include "ISession.h"
#include "SessionServices.h"

class CGameApp;
class CGameEngine;
class CReplayRecorder;

// The game being played: the one session (solo, hosted, joined, watching, against the
// computer or a replay; none when idle), the gate its records pass to the screen, the
// services it is built from, and the sessions being left, which close off the window
// thread. Network rounds pass the replay recorder on their way to the screen and are kept
// in the replay library. Owned by the program, whose clock, queue, sound and settings the
// sessions use. Window thread only.
class CCurrentGame {
public:
    explicit CCurrentGame(CGameApp& app);
    ~CCurrentGame();
    CCurrentGame(const CCurrentGame&) = delete;
    CCurrentGame& operator=(const CCurrentGame&) = delete;

    ISession* Session() const { return session.get(); }
    // The current session's engine; nullptr when idle or while it has none.
    CGameEngine* Engine() const { return session ? session->Engine() : nullptr; }

    SessionServices Services();
    // A network game's services: its events and sounds pass the replay recorder.
    SessionServices RecordedServices();
    // The one place the current game changes hands: the screen follows its engine.
    void Set(std::unique_ptr<ISession> next);
    // The session that takes over from the current one (a join that became watching): the
    // same game, so its gate stays open.
    void Replace(std::unique_ptr<ISession> next);
    // Ends the current session; one with last messages to send is closed off this thread
    // (after the leave wait when `leaving`).
    void End(bool leaving = false);
    // Until the sessions left have closed (their servers have given their ports back).
    void WaitForLeft();

    // The replay library and the recorder, after the settings and the sound are there.
    void MakeRecorder();
    CReplayLibrary* Replays() { return replays.get(); }
    CReplayRecorder* Recorder() { return recorder.get(); }
    // At the end: the closes still running, then the recorder, then the rounds still queued.
    void Close();

private:
    IEventSink& GateTo(IEventSink& target);

    CGameApp& app;
    // Network rounds are kept as replays; the recorder stands between their engines and the
    // event queue and sound, so it outlives every session.
    std::unique_ptr<CReplayLibrary> replays;
    std::unique_ptr<CReplayRecorder> recorder;
    // Each session's records pass a gate of their own, closed when the game is left: a game
    // closing on the closer's thread can show nothing on the next game's screen. Closed
    // gates stay until the end (a closing engine may still raise into one).
    std::vector<std::unique_ptr<CEventGate>> gates;
    CEventGate* sessionGate = nullptr;  // the current session's
    CEventGate* nextGate = nullptr;     // made for the session being built
    std::unique_ptr<ISession> session;
    // Sessions being left: their goodbyes and their servers' closes, off the window thread.
    std::unique_ptr<CSessionCloser> closer;
};
