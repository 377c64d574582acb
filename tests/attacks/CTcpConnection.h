// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// A plain TCP connection from a source address of our choosing (one of the namespace's
// own), for talking HTTP to the list server byte by byte. Made in the namespace it is
// created in; usable from any thread after.
class CTcpConnection {
public:
    CTcpConnection(const std::string& from, const std::string& to, int port);
    ~CTcpConnection();
    CTcpConnection(const CTcpConnection&) = delete;
    CTcpConnection& operator=(const CTcpConnection&) = delete;

    bool Open() const { return fd >= 0; }
    bool Send(const std::string& text);
    // True once the server has answered or closed (something to read, or the end).
    bool Answered();
    // Everything until the server closes, or "" after `limitMs` without an end.
    std::string ReadToEnd(int limitMs);

private:
    int fd = -1;
};

// One whole GET, answered or not within `limitMs`: the answer, or "".
std::string HttpGet(const std::string& from, const std::string& to, int port, const std::string& path, int limitMs);
