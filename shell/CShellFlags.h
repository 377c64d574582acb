#pragma once

// What the program is doing at menu level, as read from the current session. The
// combinations that occur:
//   idle       nothing set (no session)
//   solo game  soloGame + serverRunning
//   hosting    serverRunning + inNetworkGame
//   joined     inNetworkGame
struct CShellFlags {
    bool soloGame = false;       // a solo game was started (stays set after its game over)
    bool inNetworkGame = false;  // connected to a network game: chat, and the menu disconnects
    bool serverRunning = false;  // our server runs a game (solo in-process, or hosted)
};
