#pragma once
#include <httplib.h>

#include <string>
#include <thread>

// An httplib server (its own, or one given) on a free loopback port, serving on its own thread
// while the test runs.
class HttpTestServer {
public:
    HttpTestServer() : server(own) {}
    explicit HttpTestServer(httplib::Server& external) : server(external) {}

    httplib::Server own;
    httplib::Server& server;
    int port = -1;

    // Call after adding the handlers. "::" listens on IPv6 and IPv4 loopback alike.
    bool Start(const char* host = "127.0.0.1") {
        port = server.bind_to_any_port(host);
        if (port <= 0) return false;
        thread = std::thread([this] { server.listen_after_bind(); });
        return true;
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    ~HttpTestServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }

private:
    std::thread thread;
};
