#include "CEnetHostThread.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <enet/time.h>
#include <unistd.h>

#include <algorithm>
#include <future>

namespace {

// ENet's own global set-up does nothing on Linux beyond its clock, but it must come first.
void InitialiseEnetOnce() {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

// The C intercept hook has no user pointer; it runs only inside enet_host_service on our
// thread, so the thread itself says whose host it is.
thread_local CEnetHostThread* currentThread = nullptr;

}  // namespace

CEnetHostThread::CEnetHostThread() : wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    InitialiseEnetOnce();
}

CEnetHostThread::~CEnetHostThread() {
    Stop();
    if (wakeFd >= 0) close(wakeFd);
}

bool CEnetHostThread::Start(Hooks h) {
    if (running || thread.joinable()) return false;
    hooks = std::move(h);
    {
        std::scoped_lock guard(mutex);
        commands.clear();
    }
    finishing = false;
    running = true;
    std::promise<bool> made;
    std::future<bool> result = made.get_future();
    thread = std::thread([this, &made] { Run([&made](bool ok) { made.set_value(ok); }); });
    if (!result.get()) {
        thread.join();
        return false;
    }
    return true;
}

void CEnetHostThread::Post(Command command) {
    if (!running) return;
    {
        std::scoped_lock guard(mutex);
        commands.push_back(std::move(command));
    }
    Wake();
}

bool CEnetHostThread::CommandsWaiting() {
    std::scoped_lock guard(mutex);
    return !commands.empty();
}

void CEnetHostThread::Send(Command command) {
    if (!running) return;
    if (OnThread()) {
        // A hook or a command: the host lock is ours already. Out at once rather than at
        // the round's end, so that a relay reaches its players in the order it was sent
        // (the owner of a cast's table first), not in ENet's order of peers.
        if (host && !CommandsWaiting()) {
            command(host);
            enet_host_flush(host);
            return;
        }
        Post(std::move(command));
        return;
    }
    // Never wait for the host lock: its holder may be inside a hook waiting for a lock
    // our caller holds. Busy host = the service thread sends it very soon anyway.
    std::unique_lock<std::mutex> hostGuard(hostMutex, std::try_to_lock);
    // With nothing waiting, everything posted earlier has been sent.
    if (hostGuard.owns_lock() && host && !finishing && !CommandsWaiting()) {
        command(host);
        // Out now, from here. Should a datagram of it be lost, its resend waits for the
        // service thread's next wake-up (an acknowledgement, or IDLE_TICK_MS at most).
        enet_host_flush(host);
        return;
    }
    if (hostGuard.owns_lock()) hostGuard.unlock();
    Post(std::move(command));
}

void CEnetHostThread::Finish() { finishing = true; }

void CEnetHostThread::Stop() {
    if (thread.joinable() && !OnThread()) {
        finishing = true;
        Wake();
        thread.join();
    }
}

void CEnetHostThread::Join() {
    if (thread.joinable() && !OnThread()) thread.join();
}

void CEnetHostThread::Wake() {
    const uint64_t one = 1;
    if (wakeFd >= 0) (void)!write(wakeFd, &one, sizeof one);
}

int ENET_CALLBACK CEnetHostThread::Intercept(ENetHost* host, ENetEvent*) {
    CEnetHostThread* self = currentThread;
    return self && self->hooks.intercept && self->hooks.intercept(host) ? 1 : 0;
}

void CEnetHostThread::RunCommands(ENetHost* h) {
    // One at a time, so that while one runs the rest still count as waiting: a Send from
    // inside it must not overtake them.
    for (;;) {
        Command c;
        {
            std::scoped_lock guard(mutex);
            if (commands.empty()) return;
            c = std::move(commands.front());
            commands.pop_front();
        }
        c(h);
        if (finishing) return;
    }
}

int CEnetHostThread::MsUntilDue(ENetHost* h, int limitMs) {
    const enet_uint32 now = enet_time_get();
    enet_uint32 wait = static_cast<enet_uint32>(std::max(limitMs, 0));
    for (size_t i = 0; i < h->peerCount; ++i) {
        ENetPeer& peer = h->peers[i];
        enet_uint32 due = 0;
        if (!enet_list_empty(&peer.sentReliableCommands))
            due = peer.nextTimeout;  // ENet resends, or gives the peer up, from here
        else if (peer.state == ENET_PEER_STATE_CONNECTED)
            due = peer.lastReceiveTime + peer.pingInterval;  // ENet pings a quiet peer
        else
            continue;
        wait = std::min(wait, ENET_TIME_LESS(now, due) ? ENET_TIME_DIFFERENCE(due, now) : 0u);
    }
    return static_cast<int>(wait);
}

void CEnetHostThread::Run(std::function<void(bool)> started) {
    currentThread = this;
    if (!hooks.threadName.empty())
        pthread_setname_np(pthread_self(), hooks.threadName.substr(0, 15).c_str());
    std::unique_lock<std::mutex> hostGuard(hostMutex);
    host = hooks.create ? hooks.create() : nullptr;
    if (!host) {
        running = false;
        started(false);
        return;
    }
    if (hooks.intercept) host->intercept = &CEnetHostThread::Intercept;
    started(true);

    while (!finishing) {
        RunCommands(host);
        ENetEvent event;
        while (!finishing && enet_host_service(host, &event, 0) > 0) {
            if (hooks.onEvent) hooks.onEvent(host, event);
            if (event.type == ENET_EVENT_TYPE_RECEIVE && event.packet) enet_packet_destroy(event.packet);
        }
        if (hooks.onTick && !finishing) hooks.onTick(host);
        if (finishing) break;
        // What the tick queued (a disconnect) leaves now, not after the sleep.
        enet_host_flush(host);

        // A due time of 0 was missed by a millisecond of ENet's clock: never spin on it.
        const int waitMs = std::max(MsUntilDue(host, IDLE_TICK_MS), 1);
        pollfd fds[2] = {{static_cast<int>(host->socket), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        hostGuard.unlock();
        poll(fds, 2, waitMs);
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            (void)!read(wakeFd, &count, sizeof count);
        }
        hostGuard.lock();
    }
    running = false;
    enet_host_destroy(host);
    host = nullptr;
    hostGuard.unlock();
    // Whatever was posted after the end is dropped with the queue.
    std::scoped_lock guard(mutex);
    commands.clear();
}
