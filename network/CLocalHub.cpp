/*
 * Sends, arrivals and departures become items in one queue, and Pump takes them out singly and
 * hands them to the server or to a player's engine. queueLock guards the shared state and is
 * released before any server or engine code runs, since that code may send again. deliveryLock is
 * held around calls into an engine, which is how Leave can wait for them. Where both are needed,
 * deliveryLock is taken first.
 */
#include "CLocalHub.h"

#include <atomic>

class CLocalHub::Link : public ISessionLink {
public:
    Link(CLocalHub& hub, ISessionHandler& engine, int32_t id) : hub(hub), engine(engine), id(id) {}
    void SendToServer(const uint8_t* data, size_t size, SendPriority) override {
        // The flag is atomic because the sending thread reads it without a lock while Leave may be
        // setting it on another.
        if (!left) hub.Queue({What::ToServer, id, std::vector<uint8_t>(data, data + size)});
    }
    CLocalHub& hub;
    ISessionHandler& engine;
    const int32_t id;
    std::atomic<bool> left{false};
};

CLocalHub::CLocalHub(IServerHandler& server_, int32_t firstId) : server(server_), nextId(firstId) {}

CLocalHub::~CLocalHub() = default;

void CLocalHub::SetWake(Wake w) {
    // Once the wake is replaced, the old one is no longer being called either.
    std::lock_guard<std::mutex> c(wakeCallLock);
    // The wake changes only with both locks held, so Queue may read it under either one. Queue
    // lets go of queueLock before it takes wakeCallLock, so the two cannot deadlock. A wake must
    // not call SetWake itself, as wakeCallLock is not recursive.
    std::lock_guard<std::mutex> g(queueLock);
    wake = std::move(w);
}

void CLocalHub::SetTap(Tap t) {
    std::lock_guard<std::mutex> g(queueLock);
    tap = std::move(t);
}

ISessionLink* CLocalHub::Join(ISessionHandler& engine, const std::string& name, int32_t* playerId,
                              const Connect& connect, bool watch) {
    int32_t id;
    {
        std::lock_guard<std::mutex> g(queueLock);
        id = nextId++;
    }
    auto owned = std::make_unique<Link>(*this, engine, id);
    Link* link = owned.get();
    if (playerId) *playerId = id;
    // The engine knows its link before anything reaches it: its answers to the greeting
    // must not be lost on another thread's pump.
    if (connect) connect(link);
    {
        std::lock_guard<std::mutex> g(queueLock);
        // The player is entered before its arrival is queued; otherwise a pump on another thread
        // could deliver the server's greeting while EngineOf still finds nobody, and it would be
        // dropped.
        players[id] = std::move(owned);
    }
    Queue({What::Arrival, id, std::vector<uint8_t>(name.begin(), name.end()), watch});
    return link;
}

void CLocalHub::Leave(int32_t playerId) {
    // No delivery to this engine is under way once we hold the delivery lock.
    std::lock_guard<std::recursive_mutex> d(deliveryLock);
    {
        std::lock_guard<std::mutex> g(queueLock);
        auto it = players.find(playerId);
        // An unknown id or a second Leave ends here, so one player never causes two departures.
        if (it == players.end()) return;
        // Kept until the hub goes: an engine that still holds the link sends into nothing.
        it->second->left = true;
        retired.push_back(std::move(it->second));
        players.erase(it);
    }
    Queue({What::Departure, playerId, {}});
}

// One wake covers everything queued until Pump finds the queue empty: three sends in a row before
// a pump call it once.
void CLocalHub::Queue(Item item) {
    bool call = false;
    {
        std::lock_guard<std::mutex> g(queueLock);
        queue.push_back(std::move(item));
        if (!wakePending && wake) {
            wakePending = true;
            call = true;
        }
    }
    if (!call) return;
    std::lock_guard<std::mutex> c(wakeCallLock);
    // Checked again because SetWake may have cleared or replaced it since queueLock was released.
    if (wake) wake();
}

void CLocalHub::SendTo(int32_t playerId, const uint8_t* data, size_t size, SendPriority) {
    Queue({What::ToPlayer, playerId, std::vector<uint8_t>(data, data + size)});
}

void CLocalHub::SendToAll(const uint8_t* data, size_t size, SendPriority) {
    // Those present now, as a transport sends to the peers it has.
    std::vector<int32_t> ids;
    {
        // The ids are copied first because Queue takes queueLock itself, and that lock is not
        // recursive.
        std::lock_guard<std::mutex> g(queueLock);
        for (const auto& entry : players) ids.push_back(entry.first);
    }
    for (int32_t id : ids) Queue({What::ToPlayer, id, std::vector<uint8_t>(data, data + size)});
}

void CLocalHub::Disconnect(int32_t playerId) {
    Queue({What::Cut, playerId, {}});
}

void CLocalHub::Pump() {
    for (;;) {
        Item item;
        {
            std::lock_guard<std::mutex> g(queueLock);
            if (queue.empty()) {
                // Cleared under the same lock that saw the queue empty, so a message queued right
                // afterwards calls the wake again and is not left waiting.
                wakePending = false;
                return;
            }
            item = std::move(queue.front());
            queue.pop_front();
        }
        Deliver(item);
    }
}

// The pointer is used after queueLock is released, so callers must hold deliveryLock: Leave needs
// it to remove the player, which keeps the engine in place meanwhile.
ISessionHandler* CLocalHub::EngineOf(int32_t playerId) {
    std::lock_guard<std::mutex> g(queueLock);
    auto it = players.find(playerId);
    return it != players.end() ? &it->second->engine : nullptr;
}

void CLocalHub::Cut(int32_t playerId) {
    {
        std::lock_guard<std::recursive_mutex> d(deliveryLock);
        if (ISessionHandler* engine = EngineOf(playerId)) engine->OnConnectionLost();
    }
    // If the engine already left while handling the lost connection, this call finds no player and
    // does nothing.
    Leave(playerId);
}

void CLocalHub::Deliver(const Item& item) {
    switch (item.what) {
    case What::Arrival: {
        const std::string name(item.bytes.begin(), item.bytes.end());
        if (!item.watcher) {
            server.OnPlayerArrived(item.player, name);
        } else if (server.HasRoomForWatcher(name, "")) {
            server.OnWatcherArrived(item.player, name);
        } else {
            server.OnRefused("", name, "no room for another watcher");
            // Join has already entered the refused watcher among the players, so it must be cut to
            // be removed again.
            Cut(item.player);
        }
        break;
    }
    case What::Departure:
        server.OnPlayerLeft(item.player);
        break;
    case What::ToServer: {
        // What a player sent before leaving still arrives, before its departure.
        Tap t;
        {
            std::lock_guard<std::mutex> g(queueLock);
            // A copy is called, so the tap runs without queueLock and may itself send or set
            // another tap.
            t = tap;
        }
        if (t) t(item.player, item.bytes.data(), item.bytes.size());
        server.OnReceive(item.player, item.bytes.data(), item.bytes.size());
        break;
    }
    case What::ToPlayer: {
        std::lock_guard<std::recursive_mutex> d(deliveryLock);
        // The player may have left since this was queued; the message is then dropped.
        if (ISessionHandler* engine = EngineOf(item.player))
            engine->OnSessionMessage(item.bytes.data(), item.bytes.size());
        break;
    }
    case What::Cut:
        Cut(item.player);
        break;
    }
}
