#pragma once
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// An HTTP server that a few slow clients cannot take offline. Each connection runs on one
// worker of a fixed pool, so a client that trickles its request (a header line every few
// seconds, each within the read timeout) would otherwise keep a worker for ever, and twenty
// of them would keep every worker. Here:
//   - a connection serves one request, which must be read whole within `requestDeadlineMs`
//     of the connection's start; a slower one is closed unanswered;
//   - one address holds at most `connectionsPerAddress` connections at once; a connection
//     beyond that is closed at once, before anything is read.
// With far more workers than one address may hold, the others are served meanwhile.
class CGuardedHttpServer : public httplib::Server {
public:
    struct Limits {
        size_t workers = 32;
        size_t connectionsPerAddress = 4;
        int64_t requestDeadlineMs = 5000;
        int64_t ioTimeoutMs = 5000;  // one read or write waits at most this long
    };

    CGuardedHttpServer() : CGuardedHttpServer(Limits{}) {}
    explicit CGuardedHttpServer(Limits limits);

    // Connections refused for being one too many from their address (for tests and logs).
    size_t RefusedConnections() const;

    // The peer address as the list keys it: an IPv4 peer on a dual-stack socket without its
    // "::ffff:" prefix.
    static std::string PlainAddress(const std::string& address);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool Admit(const std::string& address);
    void Release(const std::string& address);

    const Limits limits;
    mutable std::mutex mutex;
    std::map<std::string, size_t> open;  // connections per address
    size_t refused = 0;
};
