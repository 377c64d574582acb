// SPDX-License-Identifier: GPL-3.0-or-later
// How soon Single Player answers: the real program on SDL's offscreen display (or the X
// server DISPLAY names, with SDL_VIDEODRIVER=x11), from the game started from the idle
// screen and from over a running game, to the game running on the game screen. Each figure
// is the window thread's time: the command itself, and the command plus the passes of the
// loop until the screen has taken the game's first events. The frame that shows them is the
// next one the pacer lets through, at most a frame's gap later.
// Goal: the game on the screen within one frame (16.7 ms at 60 Hz).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CGameApp.h"
#include "CGameScreen.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    std::vector<double> command, onScreen;
};

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("  %-34s median %6.2f ms   max %6.2f ms\n", what, v[v.size() / 2], v.back());
}

}  // namespace

int main() {
    char pattern[] = "/tmp/mivara-solo-bench-XXXXXX";
    const std::string home = mkdtemp(pattern);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("MIVARA_NO_MESSAGE_BOX", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::system(("mkdir -p '" + home + "/.config/mivara'").c_str());
    if (FILE* f = std::fopen((home + "/.config/mivara/settings.ini").c_str(), "wb")) {
        std::fputs("PortMapping=0\nMusic=0\n", f);
        std::fclose(f);
    }
    int status = 0;
    {
        CGameApp app;
        CGameApp::Options options;
        options.programFolder = MIVARA_RUNTIME_DIR;
        options.changeDirectory = false;
        if (!app.Start("", options)) {
            std::fputs("bench_solo_start: the program did not start\n", stderr);
            return 1;
        }
        const auto pumpUntil = [&](auto done) {
            const auto end = Clock::now() + std::chrono::seconds(20);
            while (!done() && Clock::now() < end && app.Pump()) {
            }
            return done();
        };
        const auto onScreen = [&] { return app.Screen() && app.Screen()->GameRunning(); };
        constexpr int ROUNDS = 25;
        Figures idle, over;
        for (int round = 0; round < ROUNDS && status == 0; ++round) {
            for (bool fromIdle : {true, false}) {
                Figures& f = fromIdle ? idle : over;
                if (fromIdle) {
                    app.ModeCommand(ModeCommandId::LEAVE_SESSION);
                    pumpUntil([&] { return !onScreen(); });
                }
                const auto start = Clock::now();
                app.ModeCommand(ModeCommandId::SOLO_GAME);
                f.command.push_back(Ms(Clock::now() - start));
                // The game left last may still show until its replacement's start is drained.
                if (!pumpUntil([&] { return onScreen() && app.Engine().Playing(); })) {
                    std::fputs("bench_solo_start: the game never showed\n", stderr);
                    status = 1;
                    break;
                }
                f.onScreen.push_back(Ms(Clock::now() - start));
            }
        }
        if (status == 0) {
            std::printf("Single Player, %d starts each (goal: within one frame, 16.7 ms):\n", ROUNDS);
            Print("from idle: the command", idle.command);
            Print("from idle: the game on the screen", idle.onScreen);
            Print("over a game: the command", over.command);
            Print("over a game: the game on the screen", over.onScreen);
        }
        app.Shutdown();
    }
    std::system(("rm -rf '" + home + "'").c_str());
    return status;
}
