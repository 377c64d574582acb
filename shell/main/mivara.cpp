// Mivara, the game program.
#include <cstdlib>

#include "CGameApp.h"

int main(int argc, char** argv) {
    CGameApp::Options options;
    // A file that follows the game's state (scripts that drive the game read it).
    if (const char* state = std::getenv("MIVARA_STATE_FILE")) options.stateFile = state;
    // Renderers without a GPU (a virtual X server) draw in software from the start.
    if (const char* software = std::getenv("MIVARA_SOFTWARE_RENDERER"))
        options.softwareRenderer = software[0] == '1';
    CGameApp app;
    return app.Run(argc, argv, options);
}
