// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-trace [--render [--skin NAME]] [SCRIPT]: plays a scripted solo game without a
// window and prints what happens. Reads standard input when no script is named. Exit 2 on
// a malformed line. --render also draws the game screen offscreen (TraceRender.h).
#include <fstream>
#include <iostream>
#include <string>

#include "CTraceRunner.h"
#include "TraceRender.h"

int main(int argc, char** argv) {
    bool render = false;
    std::string skinName = "Mivara 800-600";
    int first = 1;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--render")
            render = true;
        else if (a == "--skin" && first + 1 < argc)
            skinName = argv[++first];
        else
            break;
    }
    argv += first - 1;
    argc -= first - 1;
    if (argc > 2) {
        std::cerr << "usage: mivara-trace [--render [--skin NAME]] [SCRIPT]\n";
        return 2;
    }
    std::ifstream file;
    if (argc == 2) {
        file.open(argv[1]);
        if (!file) {
            std::cerr << "mivara-trace: cannot read " << argv[1] << "\n";
            return 1;
        }
    }
    std::istream& script = argc == 2 ? static_cast<std::istream&>(file) : std::cin;
    if (render) return RunRenderedTrace(script, std::cout, skinName);
    CTraceRunner runner(std::cout);
    std::string error;
    if (!runner.Run(argc == 2 ? static_cast<std::istream&>(file) : std::cin, error)) {
        std::cout.flush();
        std::cerr << "mivara-trace: " << error << "\n";
        return 2;
    }
    return 0;
}
