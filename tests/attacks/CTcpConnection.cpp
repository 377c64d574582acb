// SPDX-License-Identifier: GPL-3.0-or-later
#include "CTcpConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CTcpConnection::CTcpConnection(const std::string& from, const std::string& to, int port) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 || inet_pton(AF_INET, to.c_str(), &server.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        fd = -1;
    }
}

CTcpConnection::~CTcpConnection() {
    if (fd >= 0) close(fd);
}

bool CTcpConnection::Send(const std::string& text) {
    return fd >= 0 && send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool CTcpConnection::Answered() {
    pollfd p{fd, POLLIN, 0};
    return fd < 0 || poll(&p, 1, 0) != 0;
}

std::string CTcpConnection::ReadToEnd(int limitMs) {
    std::string text;
    while (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, limitMs) <= 0) return "";
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

std::string HttpGet(const std::string& from, const std::string& to, int port, const std::string& path, int limitMs) {
    CTcpConnection c(from, to, port);
    if (!c.Send("GET " + path + " HTTP/1.1\r\nHost: list\r\nConnection: close\r\n\r\n")) return "";
    return c.ReadToEnd(limitMs);
}
