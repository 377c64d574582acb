#pragma once
#include "CBotPlayer.h"
#include "CGameEngine.h"
#include "ISoundSink.h"

// A computer player and the engine it plays, side by side in one process (a game through
// a CLocalHub). The owner opens the engine's session; destruction lets the player go of
// the engine first, then the engine goes, then the player.
class CBotSeat {
public:
    CBotSeat(const BotConfig& config, ITimerService& timers);
    ~CBotSeat();
    CBotSeat(const CBotSeat&) = delete;
    CBotSeat& operator=(const CBotSeat&) = delete;

    CBotPlayer& Player() { return player; }
    CGameEngine& Engine() { return engine; }

private:
    CBotPlayer player;
    CSilentSound sound;
    CGameEngine engine;  // after the player: its events go there
};
