#include "CRoomRecorder.h"

CRoomRecorder::CRoomRecorder(ITimerService& t, CReplayLibrary& library, const std::string& address)
    : timers(t),
      recorder(noScreen, noSound, [this] { return timers.NowMs(); },
               [&library](ReplayFile&& round) { library.Save(std::move(round)); }) {
    SessionServices services{timers, random, recorder, recorder, nullptr, {}};
    seat = std::make_unique<CNetworkSeat>(services, NAME);
    seat->Connect(address, {}, true);
}

CRoomRecorder::~CRoomRecorder() {
    // The client first: its thread hands the engine what the room sends until it is gone.
    seat.reset();
    recorder.Finish();
}
