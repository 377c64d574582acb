#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "CRandom.h"
#include "IEventSink.h"
#include "IGameReporter.h"
#include "CPortMapper.h"
#include "CTransportServer.h"
#include "ISettings.h"
#include "ISoundSink.h"
#include "ITimerService.h"

// What a session builds its engine and server from: the process's shared services, none
// owned by the session; each must outlive every session made from it. A program with no
// window gives sinks of its own (a bot's, a silent one).
struct SessionServices {
    ITimerService& timers;
    CRandom& random;                // shared by engine and server, so that a seeded game replays
    IEventSink& events;             // the engine's game and text events
    ISoundSink& sound;              // the engine's sounds
    ISettings* settings = nullptr;  // may be null: engine defaults, no report to the online list
    // How the thread that ends a session waits (the window's own sleep); empty: a plain sleep.
    std::function<void(uint32_t ms)> wait;
    // Where a hosted game is reported (when the settings' "submit" asks for it); null: the
    // host makes its own reporter from the settings. A dedicated server shares one.
    IGameReporter* reporter = nullptr;
    // The bounds of a hosted game's transport; null: the game's own.
    const TransportLimits* transportLimits = nullptr;
    // Makes the mapper that asks the home gateway to forward a hosted game's port; empty: a
    // hosted game asks no gateway (the player's PortMapping=0, a private room, every test).
    std::function<std::unique_ptr<CPortMapper>()> portMapper{};

    void Wait(uint32_t ms) const {
        if (ms == 0)
            return;
        if (wait)
            wait(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};
