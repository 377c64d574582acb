/*
 * Turns what a watching engine raises into replays: the recorder stands in for its screen and
 * sound, and moves each finished round into the library.
 */
#include "CRoomRecorder.h"

CRoomRecorder::CRoomRecorder(ITimerService& t, CReplayLibrary& library, CLocalHub& seats)
    : timers(t),
      recorder(noScreen, noSound, [this] { return timers.NowMs(); },
               [&library](ReplayFile&& round) { library.Save(std::move(round)); }),
      engine(std::make_unique<CGameEngine>(timers, random, recorder, recorder, nullptr)) {
    // The leave callback copies the id, because the local one ends with this constructor.
    CGameEngine* watching = engine.get();
    int32_t id = 0;
    seats.Join(*watching, NAME, &id, [watching, &seats, &id](ISessionLink* link) {
        watching->SetNetworkSession(link, NAME, [&seats, own = id] { seats.Leave(own); });
    }, true);
}

CRoomRecorder::~CRoomRecorder() {
    // Leaves the seats first: nothing reaches the engine afterwards.
    engine->CloseSession();
    // The engine holds references to the recorder, so it goes before the last round is finished.
    engine.reset();
    recorder.Finish();
}
