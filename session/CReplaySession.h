#pragma once
#include <cstdint>
#include <functional>

#include "CReplayPlayer.h"
#include "IReplayControls.h"
#include "ISession.h"
#include "SessionServices.h"

// Watching a recorded round: no engine, no server, no network; the replay's records go to
// the same event and sound sinks a game's engine would use, so the real game screen and
// sound show it. The program's loop moves it on (Advance) and its keys steer it
// (IReplayControls). `resetScreen` empties the game screen when the replay starts again
// from its beginning (seeking back, another point of view).
// Window thread only: nothing here runs on another thread.
class CReplaySession final : public ISession, public IReplayControls {
public:
    CReplaySession(const SessionServices& services, ReplayFile file,
                   std::function<void()> resetScreen);

    IReplayControls* Replay() override { return this; }
    void Advance(uint64_t nowMs) override;

    void TogglePause() override;
    void Faster() override;
    void Slower() override;
    void SeekBy(int seconds) override;
    void NextHighlight() override;
    void NextPointOfView() override;
    std::string StatusLine() const override;

    CReplayPlayer& Player() { return player; }

private:
    CReplayPlayer player;
    uint64_t lastMs = 0;
    bool started = false;
};
