// mivara-list: the online games list. Hosts report their games to it (the game's "ListServer"
// setting names it); players open its page and click a game to join.
//
//   mivara-list [--port N] [--expiry SECONDS]
//
// --port 0 picks a free port. The port in use is printed on the first line of output.

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "CGameList.h"
#include "CListServer.h"

namespace {

constexpr int DEFAULT_PORT = 8080;
constexpr long DEFAULT_EXPIRY_SECONDS = 300;  // hosts report at every round start

bool ParseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: mivara-list [--port N] [--expiry SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long port = DEFAULT_PORT;
    long expiry = DEFAULT_EXPIRY_SECONDS;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--version") {
            std::printf("mivara-list %s\n", MIVARA_VERSION);
            return 0;
        }
        if (option == "--help" || option == "-h") {
            Usage();
            return 0;
        }
        bool ok = i + 1 < argc;
        if (option == "--port") {
            ok = ok && ParseNumber(argv[++i], 0, 65535, port);
        } else if (option == "--expiry") {
            ok = ok && ParseNumber(argv[++i], 1, 7 * 24 * 3600, expiry);
        } else {
            ok = false;
        }
        if (!ok) return Usage();
    }

    // SIGINT and SIGTERM end the server cleanly: one thread waits for them; the others (the
    // server's own threads, started after this) never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    httplib::Server http;
    CGameList list(expiry * 1000);
    CListServer server(http, list);
    int bound =
        port == 0
            ? http.bind_to_any_port("0.0.0.0")
            : (http.bind_to_port("0.0.0.0", static_cast<int>(port)) ? static_cast<int>(port) : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "mivara-list: cannot listen on port %ld: %s\n", port,
                     std::strerror(errno));
        return 1;
    }
    std::printf("mivara-list: listening on port %d\n", bound);
    std::fflush(stdout);

    std::thread stopper([&http, stopSignals] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        http.stop();
    });
    bool ok = http.listen_after_bind();
    if (stopper.joinable()) {
        // listen ended by itself (an error): wake the waiting thread and let it go
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return ok ? 0 : 1;
}
