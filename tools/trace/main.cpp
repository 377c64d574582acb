// mivara-trace [SCRIPT]: plays a scripted solo game without a window and prints what
// happens. Reads standard input when no script is named. Exit 2 on a malformed line.
#include <fstream>
#include <iostream>
#include <string>

#include "CTraceRunner.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: mivara-trace [SCRIPT]\n";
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
    CTraceRunner runner(std::cout);
    std::string error;
    if (!runner.Run(argc == 2 ? static_cast<std::istream&>(file) : std::cin, error)) {
        std::cout.flush();
        std::cerr << "mivara-trace: " << error << "\n";
        return 2;
    }
    return 0;
}
