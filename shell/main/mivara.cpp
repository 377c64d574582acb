// Mivara, the game program.
#include <cstdlib>

#include "CGameApp.h"

int main(int argc, char** argv) {
    CGameApp::Options options;
    // A file that follows the game's state (scripts that drive the game read it).
    if (const char* state = std::getenv("MIVARA_STATE_FILE")) options.stateFile = state;
    // The frame is made in memory; the software renderer only copies it to the window.
    // MIVARA_SOFTWARE_RENDERER=0 asks for the GPU's renderer instead.
    if (const char* software = std::getenv("MIVARA_SOFTWARE_RENDERER"))
        options.softwareRenderer = software[0] != '0';
    CGameApp app;
    return app.Run(argc, argv, options);
}
