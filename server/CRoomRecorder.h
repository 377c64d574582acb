#pragma once
#include <memory>
#include <string>

#include "CGameEngine.h"
#include "CLocalHub.h"
#include "CRandom.h"
#include "CReplayLibrary.h"
#include "CReplayRecorder.h"
#include "ITimerService.h"

// Records a room's rounds from what it relays: an engine that sits at the room's game as a
// watcher (in this process, through the room's local seats), whose screen is a replay
// recorder, each finished round saved in the library. A replay of
// it shows every table as its snapshots came, with the casts, the chat and the game
// messages, as a watcher saw them.
//
// Threads: made, ticked and destroyed under the room's lock; the engine hears the room on
// the hub's deliveries and the recorder takes that in under its own lock.
class CRoomRecorder {
public:
    static constexpr const char* NAME = "Replays";

    // Watches through `seats`; the library and the seats outlive the recorder.
    CRoomRecorder(ITimerService& timers, CReplayLibrary& library, CLocalHub& seats);
    ~CRoomRecorder();  // leaves the seats; the round under way is saved as it stands
    CRoomRecorder(const CRoomRecorder&) = delete;
    CRoomRecorder& operator=(const CRoomRecorder&) = delete;

    // Saves a round whose tail has run out (the room's tick).
    void Tick() { recorder.FinishIfEnded(); }

private:
    ITimerService& timers;
    CSilentEvents noScreen;
    CSilentSound noSound;
    CRandom random{1};
    CReplayRecorder recorder;
    std::unique_ptr<CGameEngine> engine;
};
