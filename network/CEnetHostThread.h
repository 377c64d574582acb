#pragma once
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// One ENet host and the one thread that services it. ENet is not thread-safe: every call
// on the host happens under the host lock, which the service thread holds whenever it is
// not asleep. Other threads Post() commands, which run there in the order posted, or
// Send() packets, which go out at once from the caller when the host is free.
//
// The thread sleeps in poll() on the host's socket and a wake-up descriptor, so a
// datagram or a posted command wakes it at once. Otherwise it sleeps until ENet has
// something due (a resend, a ping, a peer's timeout), and at most IDLE_TICK_MS, the beat
// of the hooks' own deadlines (hellos, closing).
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
        std::string threadName;  // what ps and debuggers show, at most 15 characters
    };

    static constexpr int IDLE_TICK_MS = 50;

    CEnetHostThread();
    ~CEnetHostThread();  // Stop()
    CEnetHostThread(const CEnetHostThread&) = delete;
    CEnetHostThread& operator=(const CEnetHostThread&) = delete;

    // Starts the thread and creates the host there; waits for that to finish. False when
    // the host cannot be made (the thread has ended again) or the thread already runs.
    bool Start(Hooks hooks);
    // Runs `command` on the thread; dropped when the thread is not running.
    void Post(Command command);
    // For a command that only queues packets (enet_peer_send): runs it at once when that
    // keeps the order of everything posted before it. From the thread itself (a hook or a
    // command) it runs in place and the packets leave with the current round; from another
    // thread it runs there, under the host lock, and the host is flushed, so the packets
    // leave without waiting for the service thread to wake. Otherwise (the thread is busy
    // with the host, or commands are waiting) it is posted.
    void Send(Command command);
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

    // How long the thread may sleep before ENet has something to do on `host`: the
    // earliest resend or timeout of a peer with packets unacknowledged, or the ping of a
    // quiet connected peer; at most `limitMs`.
    static int MsUntilDue(ENetHost* host, int limitMs);

private:
    void Run(std::function<void(bool)> started);
    void RunCommands(ENetHost* host);
    bool CommandsWaiting();
    void Wake();
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event);

    Hooks hooks;
    int wakeFd = -1;
    std::mutex mutex;  // the commands
    std::deque<Command> commands;
    // The host and everything in it. Taken by other threads only with try_lock: the
    // service thread holds it while the hooks run, and they take the caller's own locks.
    std::mutex hostMutex;
    ENetHost* host = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> finishing{false};
    std::thread thread;
};
