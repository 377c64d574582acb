// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-list: the online games list. Hosts and dedicated servers report their games to it
// (the game's "ListServer" setting names it); players open its page and click a game to
// join, and the game's join dialog reads the same list as JSON.

#include <getopt.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "CGameList.h"
#include "CGuardedHttpServer.h"
#include "CListServer.h"

namespace {

constexpr int DEFAULT_PORT = 8080;
constexpr const char* DEFAULT_LISTEN = "0.0.0.0";
// Games report every minute: three missed heartbeats and the game is gone.
constexpr long DEFAULT_EXPIRY_SECONDS = 180;

// Repeats the default port, address and times as plain text, so a change of those constants has to
// be made here as well.
const char* const USAGE =
    "Usage: mivara-list [--listen ADDRESS] [--port N] [--expiry SECONDS] [--steady SECONDS]\n"
    "\n"
    "The online games list: hosts report to /mivara/submitip.php, players browse\n"
    "/index2.php?url=mivara/showgames (or /), programs read /mivara/games.json.\n"
    "\n"
    "  --listen ADDRESS  the local address to listen on (default 0.0.0.0, every IPv4\n"
    "                    address; 127.0.0.1 for this machine only, :: for IPv6 too)\n"
    "  --port N          the TCP port (default 8080; 0 picks a free one). The port in\n"
    "                    use is printed on the first line of output.\n"
    "  --expiry SECONDS  a game not heard from this long leaves the list (default 180)\n"
    "  --steady SECONDS  a game that has reported this long is steady (default 50): a\n"
    "                    full list makes room for a newcomer only among newcomers\n"
    "  --help            this text\n"
    "  --version         the version of the game\n"
    "\n"
    "Exit status: 0 when stopped by SIGTERM or SIGINT, 1 when the port cannot be opened,\n"
    "2 for a wrong command line.\n";

// The whole text has to be a number: end == text catches an empty one and *end catches a tail, as
// in "80x". strtol itself allows leading blanks and a sign, so "+80" passes. The caller's value
// stays untouched on failure.
bool ParseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Returns the exit status, so that main can print the hint and leave in one statement.
int UsageError() {
    std::fputs("Try 'mivara-list --help' for more information.\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // These are long because ParseNumber writes through a long reference. The two times are in
    // seconds here and become milliseconds when the list is built.
    long port = DEFAULT_PORT;
    long expiry = DEFAULT_EXPIRY_SECONDS;
    long steady = CGameList::DEFAULT_STEADY_MS / 1000;
    std::string listen = DEFAULT_LISTEN;
    // Starting at 256 keeps these codes clear of every character getopt_long may return, such as
    // 'h' or '?'.
    enum { OPTION_VERSION = 256, OPTION_PORT, OPTION_EXPIRY, OPTION_LISTEN, OPTION_STEADY };
    static const option LONG_OPTIONS[] = {{"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, OPTION_VERSION},
                                          {"port", required_argument, nullptr, OPTION_PORT},
                                          {"expiry", required_argument, nullptr, OPTION_EXPIRY},
                                          {"listen", required_argument, nullptr, OPTION_LISTEN},
                                          {"steady", required_argument, nullptr, OPTION_STEADY},
                                          {nullptr, 0, nullptr, 0}};
    int c = 0;
    // Options act in the order given: --help or --version ends the program at once, so later
    // arguments go unchecked, while a bad value before them still ends in an error.
    while ((c = getopt_long(argc, argv, "h", LONG_OPTIONS, nullptr)) != -1) {
        bool ok = true;
        switch (c) {
        case 'h':
            std::fputs(USAGE, stdout);
            return 0;
        case OPTION_VERSION:
            std::printf("mivara-list %s\n", MIVARA_VERSION);
            return 0;
        case OPTION_PORT:
            ok = ParseNumber(optarg, 0, 65535, port);
            break;
        case OPTION_EXPIRY:
            ok = ParseNumber(optarg, 1, 7 * 24 * 3600, expiry);
            break;
        case OPTION_STEADY:
            ok = ParseNumber(optarg, 0, 7 * 24 * 3600, steady);
            break;
        case OPTION_LISTEN:
            // Only an empty address is caught here; one that cannot be used shows up when the port
            // is bound.
            ok = *optarg != '\0';
            listen = optarg;
            break;
        default:  // getopt_long has said what was wrong
            return UsageError();
        }
        if (!ok) {
            // The search needs no end test: ok turns false only for options that are in the table.
            // They all take a value, so optarg is set for the message.
            const option* given = LONG_OPTIONS;
            while (given->val != c) ++given;
            std::fprintf(stderr, "mivara-list: bad value for --%s: %s\n", given->name, optarg);
            return UsageError();
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "mivara-list: unexpected argument %s\n", argv[optind]);
        return UsageError();
    }

    // SIGINT and SIGTERM end the server cleanly: one thread waits for them; the others (the
    // server's own threads, started after this) never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // sigwait needs the signals blocked, or their default action would end the process first.
    // Threads inherit the mask of the thread that starts them, so this has to come before any
    // thread exists.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // whole process.
    signal(SIGPIPE, SIG_IGN);

    CGuardedHttpServer http;
    // The largest time allowed, seven days, is 604800000 ms and fits even a 32-bit long.
    CGameList list(expiry * 1000, steady * 1000);
    CListServer server(http, list);
    // Holds the port really in use, or a value of 0 or less on failure. With --port 0 the system
    // picks the port, so only this value, not port, can be printed below.
    int bound =
        port == 0
            ? http.bind_to_any_port(listen)
            : (http.bind_to_port(listen, static_cast<int>(port)) ? static_cast<int>(port) : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "mivara-list: cannot listen on %s port %ld: %s\n", listen.c_str(),
                     port, std::strerror(errno));
        return 1;
    }
    std::printf("mivara-list: listening on port %d\n", bound);
    // Output to a pipe or a file is buffered in blocks, so without the flush a program waiting for
    // the port would see nothing while the server runs.
    std::fflush(stdout);

    // An ordinary thread, not a signal handler, makes the call to stop, so the limits on what a
    // handler may call do not apply. It holds http by reference and must be joined before main
    // returns.
    std::thread stopper([&http, stopSignals] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        http.stop();
    });
    // Blocks here for the whole life of the server, until stop is called or listening fails.
    bool ok = http.listen_after_bind();
    // Nothing has joined the thread yet, so this also runs after a normal stop. SIGTERM is blocked
    // in that thread, so one sent after its sigwait has returned stays pending and does not end
    // the process. The join is required: destroying a joinable std::thread calls std::terminate.
    if (stopper.joinable()) {
        // listen ended by itself (an error): wake the waiting thread and let it go
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return ok ? 0 : 1;
}
