// mivara-list: the online games list. Hosts and dedicated servers report their games to it
// (the game's "ListServer" setting names it); players open its page and click a game to
// join, and the game's join dialog reads the same list as JSON.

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

const char* const USAGE =
    "usage: mivara-list [--listen ADDRESS] [--port N] [--expiry SECONDS]\n"
    "\n"
    "The online games list: hosts report to /mivara/submitip.php, players browse\n"
    "/index2.php?url=mivara/showgames (or /), programs read /mivara/games.json.\n"
    "\n"
    "  --listen ADDRESS  the local address to listen on (default 0.0.0.0, every IPv4\n"
    "                    address; 127.0.0.1 for this machine only, :: for IPv6 too)\n"
    "  --port N          the TCP port (default 8080; 0 picks a free one). The port in\n"
    "                    use is printed on the first line of output.\n"
    "  --expiry SECONDS  a game not heard from this long leaves the list (default 180)\n"
    "  --help            this text\n";

bool ParseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

int Usage() {
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long port = DEFAULT_PORT;
    long expiry = DEFAULT_EXPIRY_SECONDS;
    std::string listen = DEFAULT_LISTEN;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--version") {
            std::printf("mivara-list %s\n", MIVARA_VERSION);
            return 0;
        }
        if (option == "--help" || option == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        bool ok = i + 1 < argc;
        if (option == "--port") {
            ok = ok && ParseNumber(argv[++i], 0, 65535, port);
        } else if (option == "--expiry") {
            ok = ok && ParseNumber(argv[++i], 1, 7 * 24 * 3600, expiry);
        } else if (option == "--listen") {
            ok = ok && *argv[++i] != '\0';
            if (ok)
                listen = argv[i];
        } else {
            ok = false;
        }
        if (!ok)
            return Usage();
    }

    // SIGINT and SIGTERM end the server cleanly: one thread waits for them; the others (the
    // server's own threads, started after this) never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    CGuardedHttpServer http;
    CGameList list(expiry * 1000);
    CListServer server(http, list);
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
