// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-server: a dedicated Mivara server. Rooms run their rounds by themselves, bots keep
// them lively, and the online games list shows them. `mivara-server --help` explains the
// options and the INI file.

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "CDedicatedServer.h"
#include "CServerLog.h"
#include "RoomBots.h"
#include "ServerConfig.h"

namespace {

// Set by the console's quit, which stops the server through the same signal as SIGTERM.
std::atomic<bool> quitFromConsole{false};

// Reads console commands from standard input until it ends or `stopFd` becomes readable.
// "quit" ends the server as SIGTERM does.
void RunConsole(CDedicatedServer& server, int stopFd) {
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        char buffer[1024];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return;  // no console (a service's /dev/null): the rooms go on
        pending.append(buffer, static_cast<size_t>(n));
        if (pending.size() > 64 * 1024)
            pending.clear();  // no line is that long
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            bool quit = false;
            const std::string answer = server.Execute(line, quit);
            std::fputs(answer.c_str(), stdout);
            std::fflush(stdout);
            if (quit) {
                quitFromConsole = true;
                kill(getpid(), SIGTERM);
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--version") {
            std::printf("mivara-server %s\n", MIVARA_VERSION);
            return 0;
        }
    }
    ServerConfig config;
    std::string error;
    bool help = false;
    if (!ParseServerCommandLine(argc, argv, config, error, help)) {
        std::fprintf(stderr, "mivara-server: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(ServerHelpText(), stdout);
        return 0;
    }

    // SIGINT and SIGTERM are taken by the main thread alone, with sigwait; every thread
    // started after this inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    CServerLog log;
    CDedicatedServer server(config, log, GameBots(), GameBotName);
    if (!server.Open())
        return 1;

    int stopPipe[2] = {-1, -1};
    if (pipe(stopPipe) != 0)
        return 1;
    std::thread console;
    if (config.console)
        console = std::thread([&] { RunConsole(server, stopPipe[0]); });

    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    log.Line(quitFromConsole         ? std::string("stopping: quit from the console")
             : signalNumber == SIGINT ? std::string("stopping on SIGINT")
                                      : std::string("stopping on SIGTERM"));
    const char wake = 1;
    if (write(stopPipe[1], &wake, 1) < 0) {
        // the console ends with its input at the latest
    }
    server.Close();
    if (console.joinable())
        console.join();
    log.Line("stopped");
    return 0;
}
