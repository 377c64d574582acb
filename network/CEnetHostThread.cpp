#include "CEnetHostThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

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

void CEnetHostThread::RunCommands(ENetHost* host) {
    std::vector<Command> due;
    {
        std::scoped_lock guard(mutex);
        due.swap(commands);
    }
    for (Command& c : due) c(host);
}

void CEnetHostThread::Run(std::function<void(bool)> started) {
    currentThread = this;
    ENetHost* host = hooks.create ? hooks.create() : nullptr;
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

        pollfd fds[2] = {{static_cast<int>(host->socket), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        poll(fds, 2, SERVICE_TICK_MS);
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            (void)!read(wakeFd, &count, sizeof count);
        }
    }
    running = false;
    enet_host_destroy(host);
    // Whatever was posted after the end is dropped with the queue.
    std::scoped_lock guard(mutex);
    commands.clear();
}
