// SPDX-License-Identifier: GPL-3.0-or-later
// Mivara, the game program.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "CGameApp.h"
#include "CTestProbe.h"

namespace {

constexpr const char* USAGE =
    "Usage: mivara [mivara://HOST[:PORT]/[?watch]]\n"
    "  or:  mivara --replay FILE\n"
    "\n"
    "Mivara, the falling-block colour-matching game: the main menu, a link's game or a\n"
    "recorded round.\n"
    "\n"
    "  mivara://HOST[:PORT]/  open the join dialog for that host; with ?watch, to watch\n"
    "                         its game (the links of the online games list)\n"
    "  --replay FILE          play a recorded round back: Space pauses, Left/Right seek\n"
    "                         5 s, Up/Down change the speed, N goes to the next combo or\n"
    "                         spell, Tab shows another table's view\n"
    "  -h, --help             this text\n"
    "  --version              the version of the game\n"
    "\n"
    "Recorded rounds: $XDG_DATA_HOME/mivara/replays (~/.local/share/mivara/replays).\n"
    "Settings: $XDG_CONFIG_HOME/mivara/settings.ini (~/.config/mivara/settings.ini).\n"
    "Own skins: $XDG_DATA_HOME/mivara/Skins (~/.local/share/mivara/Skins).\n"
    "\n"
    "Exit status: 0 when the player quits, 1 when the game cannot start, 2 for a wrong\n"
    "command line.\n";

constexpr int USAGE_ERROR = 2;
constexpr char LINK_SCHEME[] = "mivara://";

int UsageError(const char* why) {
    if (why) std::fprintf(stderr, "mivara: %s\n", why);
    std::fputs("Try 'mivara --help' for more information.\n", stderr);
    return USAGE_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    enum { OPTION_VERSION = 256 };
    static const option LONG_OPTIONS[] = {{"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, OPTION_VERSION},
                                          {"replay", required_argument, nullptr, 'r'},
                                          {nullptr, 0, nullptr, 0}};
    CGameApp::Options options;
    int c = 0;
    while ((c = getopt_long(argc, argv, "h", LONG_OPTIONS, nullptr)) != -1) {
        switch (c) {
        case 'h':
            std::fputs(USAGE, stdout);
            return 0;
        case OPTION_VERSION:
            std::printf("mivara %s\n", MIVARA_VERSION);
            return 0;
        case 'r':
            options.replayFile = optarg;
            break;
        default:  // getopt_long has said what was wrong
            return UsageError(nullptr);
        }
    }
    // At most one link, the way a desktop or a browser hands one over; none with a replay.
    const int operands = argc - optind;
    if (operands > 1) return UsageError("one mivara:// link at most");
    if (operands == 1 && !options.replayFile.empty()) return UsageError("a replay takes no link");
    if (operands == 1 && strncasecmp(argv[optind], LINK_SCHEME, sizeof LINK_SCHEME - 1) != 0)
        return UsageError("not a mivara:// link");
    char* link[] = {argv[0], operands == 1 ? argv[optind] : nullptr, nullptr};
    const int linkArgc = operands == 1 ? 2 : 1;

    // The frame is made in memory; the software renderer only copies it to the window.
    // MIVARA_SOFTWARE_RENDERER=0 asks for the GPU's renderer instead.
    if (const char* software = std::getenv("MIVARA_SOFTWARE_RENDERER"))
        options.softwareRenderer = software[0] != '0';
    CGameApp app;
    // Scripts that drive the game (the end-to-end tests) follow its state in a file and may
    // ask for a spell piece early in every game; without either, no probe is attached.
    const char* stateFile = std::getenv("MIVARA_STATE_FILE");
    const char* spellPiece = std::getenv("MIVARA_TEST_SPELL_PIECE");
    std::unique_ptr<CTestProbe> probe;
    if (stateFile || spellPiece) {
        const char* onRequest = std::getenv("MIVARA_STATE_ON_REQUEST");
        probe = std::make_unique<CTestProbe>(stateFile ? stateFile : "",
                                             spellPiece ? std::atoi(spellPiece) : 0,
                                             onRequest && onRequest[0] == '1');
        app.AttachProbe(probe.get());
    }
    return app.Run(linkArgc, link, options);
}
