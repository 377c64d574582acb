// Mivara, the game program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CGameApp.h"
#include "CTestProbe.h"

namespace {

constexpr const char* USAGE =
    "usage: mivara [mivara://HOST[:PORT]/]\n"
    "       mivara --replay FILE\n"
    "       mivara --help | --version\n"
    "\n"
    "Mivara, the falling-block colour-matching game. With a mivara:// link it opens the\n"
    "join dialog for that host; with --replay it plays a recorded round back (Space pauses,\n"
    "Left/Right seek 5 s, Up/Down change the speed, N goes to the next combo or spell, Tab\n"
    "shows another table's view); otherwise the main menu.\n"
    "Recorded rounds: $XDG_DATA_HOME/mivara/replays (~/.local/share/mivara/replays).\n"
    "Settings: $XDG_CONFIG_HOME/mivara/settings.ini (~/.config/mivara/settings.ini).\n"
    "Own skins: $XDG_DATA_HOME/mivara/Skins (~/.local/share/mivara/Skins).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("mivara %s\n", MIVARA_VERSION);
        return 0;
    }
    CGameApp::Options options;
    // The frame is made in memory; the software renderer only copies it to the window.
    // MIVARA_SOFTWARE_RENDERER=0 asks for the GPU's renderer instead.
    if (const char* software = std::getenv("MIVARA_SOFTWARE_RENDERER"))
        options.softwareRenderer = software[0] != '0';
    if (argc >= 2 && std::strcmp(argv[1], "--replay") == 0) {
        if (argc != 3) {
            std::fputs(USAGE, stderr);
            return 2;
        }
        options.replayFile = argv[2];
        argc = 1;  // no link to join
    }
    CGameApp app;
    // Scripts that drive the game (the end-to-end tests) follow its state in a file and may
    // ask for a spell piece early in every game; without either, no probe is attached.
    const char* stateFile = std::getenv("MIVARA_STATE_FILE");
    const char* spellPiece = std::getenv("MIVARA_TEST_SPELL_PIECE");
    std::unique_ptr<CTestProbe> probe;
    if (stateFile || spellPiece) {
        probe = std::make_unique<CTestProbe>(stateFile ? stateFile : "",
                                             spellPiece ? std::atoi(spellPiece) : 0);
        app.AttachProbe(probe.get());
    }
    return app.Run(argc, argv, options);
}
