#pragma once
#include <istream>
#include <ostream>
#include <string>

// mivara-trace --render: the script's game also drives the window side (the real game
// screen of skin `skinName`, offscreen), one frame per 8 ms of virtual time. The extra
// script line "shot FILE" writes the back buffer to FILE as BMP. Exit status as main's.
int RunRenderedTrace(std::istream& script, std::ostream& out, const std::string& skinName);
