#pragma once
#include <memory>
#include <string>

#include "CNetworkSeat.h"
#include "CRandom.h"
#include "CReplayLibrary.h"
#include "CReplayRecorder.h"
#include "ITimerService.h"

// Records a room's rounds from what it relays: an engine that joins the room as a watcher,
// whose screen is a replay recorder, each finished round saved in the library. A replay of
// it shows every table as its snapshots came, with the casts, the chat and the game
// messages, as a watcher saw them.
//
// Threads: made, ticked and destroyed on the room's thread (under its lock); the engine
// hears the room on its client's thread and the recorder takes that in under its own lock.
class CRoomRecorder {
public:
    static constexpr const char* NAME = "Replays";

    // Joins the room at `address` ("127.0.0.1:port"); the library outlives the recorder.
    CRoomRecorder(ITimerService& timers, CReplayLibrary& library, const std::string& address);
    ~CRoomRecorder();  // the round under way is saved as it stands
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
    std::unique_ptr<CNetworkSeat> seat;
};
