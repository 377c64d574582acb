// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a request to the online games list, through the HTTP library's reading of
// the request into our handlers (over a real loopback connection): the server answers or
// closes, never crashes, and keeps answering the next request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "CGameList.h"
#include "CGuardedHttpServer.h"
#include "CListServer.h"
#include "FuzzInput.h"

namespace {

struct ListServer {
    CGameList list{180000};
    CGuardedHttpServer http;
    CListServer routes{http, list};
    int port = 0;
    std::thread thread;
    ListServer() {
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::yield();
    }
};

ListServer& Server() {
    static ListServer* server = new ListServer;  // lives as long as the fuzzing process
    return *server;
}

// Sends the bytes as one connection's whole request and reads until the server closes.
size_t Exchange(int port, const uint8_t* data, size_t size) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) close(fd);
        return 0;
    }
    for (size_t done = 0; done < size;) {
        const ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    size_t answered = 0;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answered += static_cast<size_t>(n);
    close(fd);
    return answered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ListServer& server = Server();
    Exchange(server.port, data, size);
    // Whatever came before, a plain request for the list is answered (once the worker of the
    // last connection has let its address go: one address may hold only a few at once).
    static const char ask[] = "GET /mivara/games.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    bool answered = false;
    for (int attempt = 0; attempt < 200 && !answered; ++attempt) {
        answered = Exchange(server.port, reinterpret_cast<const uint8_t*>(ask), sizeof ask - 1) > 0;
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FUZZ_CHECK(answered);
    return 0;
}
