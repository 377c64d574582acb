/*
 * Ties a player to its own engine and detaches it before either goes.
 */
#include "CBotSeat.h"

CBotSeat::CBotSeat(const BotConfig& config, ITimerService& timers)
    : player(config, timers), engine(timers, player.Random(), player, sound, nullptr) {
    player.Attach(&engine);
}

CBotSeat::~CBotSeat() { player.Attach(nullptr); }
