/*
 * Moves each connection through three stages: the listening thread accepts and counts it, one
 * watcher thread collects its request headers, and a worker answers it. `arriving` and `ready`
 * carry connections between the stages, and `mutex` guards both along with the counters and the
 * per-address places. An eventfd wakes the watcher out of `poll`, and a condition variable wakes
 * the workers. A connection that has been given a place must give it back through `Finish`, except
 * when `Stop` clears everything at once.
 */
#include "CGuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

// A steady clock, so that setting the system's time neither shortens nor stretches a deadline.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Gives an empty text for a family other than IPv4 and IPv6. The buffer has the IPv6 length, which
// fits both.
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
    // The stream only borrows `fd`: the worker closes it through `Finish` after the request.
    // `received` holds the bytes the watcher has already taken off the socket, which must be
    // replayed before new ones are read.
    DeadlineStream(int fd, int64_t deadlineMs, int64_t ioTimeoutMs, std::string received)
        : fd(fd), deadlineMs(deadlineMs), ioTimeoutMs(ioTimeoutMs), prefix(std::move(received)) {}

    bool is_readable() const override { return used < prefix.size() || Wait(POLLIN, true); }
    bool is_writable() const override { return Wait(POLLOUT, false); }

    ssize_t read(char* ptr, size_t size) override {
        if (used < prefix.size()) {  // what the watcher read first
            const size_t n = std::min(size, prefix.size() - used);
            prefix.copy(ptr, n, used);
            used += n;
            return static_cast<ssize_t>(n);
        }
        // A timeout reads as an error (-1), while 0 from `recv` means that the peer has closed its
        // side.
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
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // could end the whole process.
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
            // The shorter limit wins: with 1200 ms left and an I/O timeout of 5000 ms, a read
            // waits 1200 ms.
            waitMs = std::min(waitMs, left);
        }
        pollfd p{fd, events, 0};
        int rc;
        do {
            rc = poll(&p, 1, static_cast<int>(waitMs));
        } while (rc < 0 && errno == EINTR);
        return rc > 0;
    }
    // `getpeername` and `getsockname` share one signature, so either fits as `get`. On failure
    // `ip` and `port` keep the values they had.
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
    std::string prefix;
    size_t used = 0;
};

}  // namespace

// httplib asks for a task queue each time it listens: ours runs the hand-over at once on
// the listening thread, and its shutdown (listening ends) stops our threads.
class CGuardedHttpServer::ListenQueue : public httplib::TaskQueue {
public:
    explicit ListenQueue(CGuardedHttpServer& owner) : owner(owner) { owner.Start(); }
    // What httplib enqueues is the call to `process_and_close_socket`. Running it here means it
    // must return quickly, as the next accept waits for it.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { owner.Stop(); }

private:
    CGuardedHttpServer& owner;
};

CGuardedHttpServer::CGuardedHttpServer(Limits l) : limits(l) {
    // No thread starts yet: the queue's constructor calls `Start` when listening begins. httplib
    // owns the queue and deletes it.
    new_task_queue = [this] { return new ListenQueue(*this); };
}

// The threads use this object's members, so they must have ended before those are destroyed.
// `Stop` does nothing if it has already run.
CGuardedHttpServer::~CGuardedHttpServer() { Stop(); }

std::string CGuardedHttpServer::PlainAddress(const std::string& address) {
    const std::string mapped = "::ffff:";
    // The dot is required so that only the form with a dotted IPv4 part is cut; an address written
    // wholly in hex groups stays as it is.
    if (address.compare(0, mapped.size(), mapped) == 0 && address.find('.') != std::string::npos)
        return address.substr(mapped.size());
    return address;
}

size_t CGuardedHttpServer::RefusedConnections() const {
    std::scoped_lock lock(mutex);
    return refused;
}

size_t CGuardedHttpServer::DroppedConnections() const {
    std::scoped_lock lock(mutex);
    return dropped;
}

// The caller holds `mutex`. With a limit of 4, the fifth connection finds a count of 4 and is
// refused without being counted, so it must not go through `Finish`, which would free another
// connection's place.
bool CGuardedHttpServer::Admit(const std::string& address) {
    size_t& count = open[address];
    if (count >= limits.connectionsPerAddress) {
        ++refused;
        return false;
    }
    ++count;
    return true;
}

void CGuardedHttpServer::Start() {
    std::scoped_lock lock(mutex);
    if (running) return;
    running = true;
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    watcher = std::thread([this] { Watch(); });
    // At least one worker runs even if the limit says 0, or requests would sit in `ready`
    // unanswered.
    for (size_t i = 0; i < std::max<size_t>(limits.workers, 1); ++i)
        workers.emplace_back([this] { Serve(); });
}

void CGuardedHttpServer::Stop() {
    {
        std::scoped_lock lock(mutex);
        if (!running) return;
        // Set under the lock, so that a worker cannot miss the change between testing it and going
        // to sleep. The lock is released before the joins because the threads need it to see the
        // change and leave.
        running = false;
    }
    const uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) {}  // the watcher looks at `running` again
    readyChanged.notify_all();
    // The watcher closes the connections it holds itself, and a worker finishes the request it is
    // serving. Only then can the two queues be emptied and `wakeFd` closed, since the watcher
    // polls it until it ends.
    watcher.join();
    for (std::thread& w : workers) w.join();
    workers.clear();
    std::scoped_lock lock(mutex);
    for (Connection& c : arriving) close(c.fd);
    for (Connection& c : ready) close(c.fd);
    arriving.clear();
    ready.clear();
    open.clear();
    close(wakeFd);
    wakeFd = -1;
}

// Closes a connection that is done (or given up) and frees its place. Holds `mutex`.
void CGuardedHttpServer::Finish(Connection& c) {
    shutdown(c.fd, SHUT_RDWR);
    close(c.fd);
    c.fd = -1;
    auto it = open.find(c.address);
    // An address without connections is removed, so the map does not grow with each address ever
    // seen.
    if (it != open.end() && --it->second == 0)
        open.erase(it);
}

bool CGuardedHttpServer::process_and_close_socket(socket_t sock) {
    // The deadline is fixed here, once, so bytes that trickle in later do not extend it.
    Connection c{sock, "", NowMs() + limits.requestDeadlineMs, {}};
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    std::scoped_lock lock(mutex);
    if (running && getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
        c.address = PlainAddress(AddressText(peer));
        if (Admit(c.address)) {
            if (arriving.size() < limits.maxWaiting) {
                arriving.push_back(std::move(c));
                // An eventfd takes exactly eight bytes. The connection is queued first, under the
                // lock, so the woken watcher finds it.
                const uint64_t one = 1;
                if (write(wakeFd, &one, sizeof one) < 0) {}
                return true;
            }
            ++dropped;
            Finish(c);
            return false;
        }
    }
    // Reached without a place having been taken, so the socket is closed directly and no count is
    // lowered.
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return false;
}

void CGuardedHttpServer::Watch() {
    // Belongs to this thread alone, so it needs no lock during `poll`. It stays unchanged from the
    // filling of `fds` to the loop that reads, which is why `waiting[i]` matches `fds[i + 1]`.
    std::vector<Connection> waiting;
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::scoped_lock lock(mutex);
            if (!running) {
                for (Connection& c : waiting) Finish(c);
                return;
            }
            for (Connection& c : arriving) {
                if (waiting.size() < limits.maxWaiting) {
                    waiting.push_back(std::move(c));
                } else {
                    ++dropped;
                    Finish(c);
                }
            }
            arriving.clear();
        }
        const int64_t now = NowMs();
        // Sleeps until the nearest deadline but at most a second, so `running` is looked at again
        // even without a wake-up. A deadline 300 ms away gives a wait of 300 ms, one already past
        // gives 0.
        int64_t nearest = now + 1000;
        fds.assign(1, pollfd{wakeFd, POLLIN, 0});
        for (const Connection& c : waiting) {
            fds.push_back(pollfd{c.fd, POLLIN, 0});
            nearest = std::min(nearest, c.deadlineMs);
        }
        poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(nearest - now, 0)));
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            // Reading sets the eventfd back to zero; without it `poll` would return at once each
            // round. Several wake-ups may merge into one, which does no harm as the whole of
            // `arriving` is taken each time.
            if (read(wakeFd, &count, sizeof count) < 0) {}
        }
        std::scoped_lock lock(mutex);
        const int64_t later = NowMs();
        size_t kept = 0;
        for (size_t i = 0; i < waiting.size(); ++i) {
            Connection& c = waiting[i];
            bool done = false, whole = false;
            if (fds[i + 1].revents != 0) {
                char buffer[2048];
                // MSG_DONTWAIT matters because `mutex` is held here. What does not fit the buffer
                // is read in the next round.
                const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) c.received.append(buffer, static_cast<size_t>(n));
                // The blank line ends the headers. The search covers all that was received, since
                // the four characters may be split between two reads. A body still on its way is
                // read by the worker, up to the same deadline.
                whole = c.received.find("\r\n\r\n") != std::string::npos;
                done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) ||
                       c.received.size() > limits.maxRequestBytes;
            }
            if (whole && ready.size() < limits.maxReady) {
                ready.push_back(std::move(c));
                readyChanged.notify_one();
            } else if (whole || done || later >= c.deadlineMs) {
                // Adds one only for a complete request that found `ready` full; slow, closed or
                // oversized connections are not counted.
                dropped += whole;
                Finish(c);
            } else {
                // Closes the gaps in place: if the first of three leaves, the others move to 0 and
                // 1 and `kept` ends at 2. The test avoids moving an entry onto itself.
                if (kept != i) waiting[kept] = std::move(c);
                ++kept;
            }
        }
        waiting.resize(kept);
    }
}

void CGuardedHttpServer::Serve() {
    for (;;) {
        Connection c;
        {
            std::unique_lock lock(mutex);
            readyChanged.wait(lock, [this] { return !running || !ready.empty(); });
            // Stopping comes before serving: what is still in `ready` is closed by `Stop`.
            if (!running) return;
            c = std::move(ready.front());
            ready.pop_front();
        }
        DeadlineStream stream(c.fd, c.deadlineMs, limits.ioTimeoutMs, std::move(c.received));
        bool closed = false;
        // Runs without the lock, so that workers serve side by side. `true` tells httplib to close
        // after this request, and `closed` is not needed because `Finish` follows either way.
        process_request(stream, true, closed, nullptr);
        std::scoped_lock lock(mutex);
        Finish(c);
    }
}
