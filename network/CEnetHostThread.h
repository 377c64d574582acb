#pragma once
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One ENet host and the one thread that may touch it. ENet is not thread-safe, so every
// call on the host (creation, sends, service, destruction) happens on this thread; other
// threads Post() commands, which run there in the order posted.
//
// The thread sleeps in poll() on the host's socket and a wake-up descriptor, so a posted
// command goes out at once and an idle host costs one wake-up per SERVICE_TICK_MS (ENet
// needs that beat for its pings and resends).
class CEnetHostThread {
public:
    using Command = std::function<void(ENetHost* host)>;
    struct Hooks {
        std::function<ENetHost*()> create;                       // on the thread; null = failure
        std::function<void(ENetHost*, ENetEvent&)> onEvent;      // every connect, receive, disconnect
        std::function<void(ENetHost*)> onTick;                   // after each round of events
        // A raw datagram before ENet reads it (host->receivedData / receivedAddress):
        // true = ours, ENet never sees it.
        std::function<bool(ENetHost*)> intercept;
    };

    static constexpr int SERVICE_TICK_MS = 10;

    CEnetHostThread();
    ~CEnetHostThread();  // Stop()
    CEnetHostThread(const CEnetHostThread&) = delete;
    CEnetHostThread& operator=(const CEnetHostThread&) = delete;

    // Starts the thread and creates the host there; waits for that to finish. False when
    // the host cannot be made (the thread has ended again) or the thread already runs.
    bool Start(Hooks hooks);
    // Runs `command` on the thread; dropped when the thread is not running.
    void Post(Command command);
    // From the thread (a hook or a command): leave the loop after this round; the host is
    // destroyed as the thread ends. ENet sends nothing more: flush first if it matters.
    void Finish();
    // Ends the thread (without waiting for anything ENet still has queued) and waits for it.
    // Not from the thread itself.
    void Stop();
    // Waits for a thread that ends by itself (after Finish()). Not from the thread itself.
    void Join();

    bool Running() const { return running; }
    bool OnThread() const { return std::this_thread::get_id() == thread.get_id(); }

private:
    void Run(std::function<void(bool)> started);
    void RunCommands(ENetHost* host);
    void Wake();
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event);

    Hooks hooks;
    int wakeFd = -1;
    std::mutex mutex;
    std::vector<Command> commands;
    std::atomic<bool> running{false};
    std::atomic<bool> finishing{false};
    std::thread thread;
};
