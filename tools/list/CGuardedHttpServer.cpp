/*
 * Takes a connection from the lookup of its peer address to the closing of its socket.
 * process_and_close_socket claims a slot with Admit, lets httplib read and answer one request
 * through a DeadlineStream, then gives the slot back with Release. The slot counts and the number
 * of refusals are shared by the workers under one mutex, which is held for the bookkeeping and not
 * while a request runs.
 */
#include "CGuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string AddressText(const sockaddr_storage& addr) {
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    } else if (addr.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text,
                  sizeof text);
    }
    return text;
}

int PortOf(const sockaddr_storage& addr) {
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    return 0;
}

// One connection's socket, whose reads give up at the request's deadline.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, int64_t deadlineMs, int64_t ioTimeoutMs)
        : fd(fd), deadlineMs(deadlineMs), ioTimeoutMs(ioTimeoutMs) {}

    bool is_readable() const override { return Wait(POLLIN, true); }
    bool is_writable() const override { return Wait(POLLOUT, false); }

    ssize_t read(char* ptr, size_t size) override {
        // The deadline is a fixed moment, so a request that arrives in many small reads gains no
        // time from them. A timeout gives -1, a peer that has closed its side gives 0.
        if (!Wait(POLLIN, true))
            return -1;
        ssize_t n;
        do {
            n = recv(fd, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT, false))
            return -1;
        ssize_t n;
        do {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE, which by default ends the process.
            n = send(fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Name(getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Name(getsockname, ip, port);
    }
    socket_t socket() const override { return fd; }

private:
    // Reads stop at the deadline; the answer, once the request is in, only needs the
    // ordinary write timeout.
    bool Wait(short events, bool reading) const {
        int64_t waitMs = ioTimeoutMs;
        if (reading) {
            const int64_t left = deadlineMs - NowMs();
            if (left <= 0)
                return false;
            // With both limits at 5000 ms, a read that begins 4200 ms after the start waits at
            // most 800 ms.
            waitMs = std::min(waitMs, left);
        }
        pollfd p{fd, events, 0};
        int rc;
        do {
            rc = poll(&p, 1, static_cast<int>(waitMs));
        } while (rc < 0 && errno == EINTR);
        return rc > 0;
    }
    template <typename F>
    void Name(F get, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (get(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        ip = AddressText(addr);
        port = PortOf(addr);
    }

    int fd;
    int64_t deadlineMs;
    int64_t ioTimeoutMs;
};

}  // namespace

CGuardedHttpServer::CGuardedHttpServer(Limits l) : limits(l) {
    const size_t workers = limits.workers;
    // Captures the number, not the object; httplib takes ownership of the queue returned here.
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
}

std::string CGuardedHttpServer::PlainAddress(const std::string& address) {
    const std::string mapped = "::ffff:";
    // The dot tells a mapped IPv4 address from IPv6 text in hex groups, which is left as it is.
    if (address.compare(0, mapped.size(), mapped) == 0 && address.find('.') != std::string::npos)
        return address.substr(mapped.size());
    return address;
}

size_t CGuardedHttpServer::RefusedConnections() const {
    std::scoped_lock lock(mutex);
    return refused;
}

bool CGuardedHttpServer::Admit(const std::string& address) {
    std::scoped_lock lock(mutex);
    // A new address starts at 0. A refused connection takes no slot, so it must not be released.
    size_t& count = open[address];
    if (count >= limits.connectionsPerAddress) {
        ++refused;
        return false;
    }
    ++count;
    return true;
}

void CGuardedHttpServer::Release(const std::string& address) {
    std::scoped_lock lock(mutex);
    auto it = open.find(address);
    // Erasing at 0 keeps the map to addresses with open connections, instead of growing by each
    // address ever seen.
    if (it != open.end() && --it->second == 0)
        open.erase(it);
}

bool CGuardedHttpServer::process_and_close_socket(socket_t sock) {
    // Taken before anything else, so that all reads of the request count from this one moment.
    const int64_t start = NowMs();
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    bool ok = false;
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
        const std::string address = PlainAddress(AddressText(peer));
        if (Admit(address)) {
            DeadlineStream stream(sock, start + limits.requestDeadlineMs, limits.ioTimeoutMs);
            bool closed = false;
            ok = process_request(stream, true, closed, nullptr);
            Release(address);
        }
    }
    // Refused connections come through here too: this function closes the socket, DeadlineStream
    // does not.
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}
