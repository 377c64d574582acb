#pragma once
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server that slow or many clients cannot take offline. A connection is taken from
// the listening socket at once and waits, costing no thread, until its request has arrived
// whole (one thread watches every waiting connection); only then does a worker serve it. So
// a client that trickles its request (a header line every few seconds) holds nothing but
// its socket, and a request sent whole is served at once however many trickle beside it.
//   - a connection serves one request, which must arrive whole within `requestDeadlineMs`
//     of its accept; a slower one is closed unanswered;
//   - one address holds at most `connectionsPerAddress` connections at once; a connection
//     beyond that is closed at once, before anything is read;
//   - at most `maxWaiting` connections wait for their request and `maxReady` for a worker;
//     beyond either a connection is closed at once.
class CGuardedHttpServer : public httplib::Server {
public:
    struct Limits {
        size_t workers = 8;
        size_t connectionsPerAddress = 4;
        int64_t requestDeadlineMs = 5000;
        int64_t ioTimeoutMs = 5000;  // one write waits at most this long
        size_t maxWaiting = 512;
        size_t maxReady = 256;
        size_t maxRequestBytes = 32768;  // the request line and headers (httplib answers past 8 KB)
    };

    CGuardedHttpServer() : CGuardedHttpServer(Limits{}) {}
    explicit CGuardedHttpServer(Limits limits);
    ~CGuardedHttpServer() override;

    // Connections refused for being one too many from their address (for tests and logs).
    size_t RefusedConnections() const;
    // Connections closed because the waiting or the ready queue was full.
    size_t DroppedConnections() const;

    // The peer address as the list keys it: an IPv4 peer on a dual-stack socket without its
    // "::ffff:" prefix.
    static std::string PlainAddress(const std::string& address);

private:
    struct Connection {
        int fd = -1;
        std::string address;
        int64_t deadlineMs = 0;
        std::string received;  // what has arrived of the request
    };
    class ListenQueue;

    // Runs on the listening thread right after the accept: never waits.
    bool process_and_close_socket(socket_t sock) override;
    void Start();
    void Stop();  // when listening ends: every waiting connection is closed
    void Watch();  // the thread that reads waiting connections
    void Serve();  // a worker
    void Finish(Connection& c);
    bool Admit(const std::string& address);

    const Limits limits;
    mutable std::mutex mutex;
    std::condition_variable readyChanged;
    std::map<std::string, size_t> open;  // connections per address
    size_t refused = 0;
    size_t dropped = 0;
    std::vector<Connection> arriving;  // handed over, not yet watched
    std::deque<Connection> ready;
    bool running = false;
    int wakeFd = -1;
    std::thread watcher;
    std::vector<std::thread> workers;
};
