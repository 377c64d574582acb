#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SessionInterfaces.h"

// A game with several players in one process and no socket: the game server and each
// player's engine exchange the same messages as over the network, through a queue. Nothing
// is delivered inside a send: Pump() hands over what waits, in the order sent, so that no
// engine is ever entered from inside another (each holds its own lock while it sends).
// Player ids count up from a value no table number or solo id can be mistaken for (one of
// the owner's choosing beside another transport's ids).
//
// Wiring: hub(server); server.AttachTransport(&hub); SetWake(...) to have Pump() run on
// the thread that runs the engines (their timer thread); Join(engine, name, &id,
// [&](ISessionLink* link) { engine.SetNetworkSession(link, name); }). Leave(id) before the
// engine goes away.
//
// Threads: sends, Join and Leave from any thread; Pump from one thread at a time. Leave
// waits for a delivery under way, so it must not be called by a thread holding an engine
// lock other than from inside a delivery.
class CLocalHub : public IServerTransport {
public:
    using Wake = std::function<void()>;
    // Sees every message a player sends, before the server does (tests, summaries).
    using Tap = std::function<void(int32_t playerId, const uint8_t* data, size_t size)>;

    explicit CLocalHub(IServerHandler& server, int32_t firstId = FIRST_PLAYER_ID);
    ~CLocalHub() override;
    CLocalHub(const CLocalHub&) = delete;
    CLocalHub& operator=(const CLocalHub&) = delete;

    // Called (from the sending thread) when a message starts waiting: the owner arranges
    // one Pump() soon, on the engines' thread. Without a wake, the owner pumps itself.
    // Once SetWake returns, the wake it replaced is not running and never runs again.
    void SetWake(Wake wake);
    void SetTap(Tap tap);

    // A new player: the server hears of its arrival at the next pump. The link is the
    // engine's way to the server; it stays valid as long as the hub (after Leave it sends
    // nothing).
    // `connect` gets the link first (the engine's SetNetworkSession): a pump on another
    // thread may greet the player as soon as it is in.
    // `watch`: it comes as a watcher, turned away (its engine hears the connection lost)
    // when the server has no room for one.
    using Connect = std::function<void(ISessionLink* link)>;
    ISessionLink* Join(ISessionHandler& engine, const std::string& name, int32_t* playerId = nullptr,
                       const Connect& connect = {}, bool watch = false);
    // The player leaves: nothing more reaches its engine, and the server hears of the
    // departure at the next pump.
    void Leave(int32_t playerId);

    // Delivers everything waiting, and what those deliveries send in turn, until the queue
    // is empty.
    void Pump();

    void SendTo(int32_t playerId, const uint8_t* data, size_t size, SendPriority priority) override;
    void SendToAll(const uint8_t* data, size_t size, SendPriority priority) override;
    // The server ends a player's link: its engine hears the connection lost (after what was
    // sent to it before), then the player leaves.
    void Disconnect(int32_t playerId) override;

    static constexpr int32_t FIRST_PLAYER_ID = 0x00020001;

private:
    class Link;
    enum class What { ToServer, ToPlayer, Arrival, Departure, Cut };
    struct Item {
        What what;
        int32_t player;
        std::vector<uint8_t> bytes;  // or the name of an arrival
        bool watcher = false;        // an arrival to watch
    };

    void Queue(Item item);
    void Deliver(const Item& item);
    ISessionHandler* EngineOf(int32_t playerId);  // nullptr once it left
    void Cut(int32_t playerId);  // its engine hears the connection lost, then it leaves

    IServerHandler& server;
    std::mutex wakeCallLock;  // held while the wake is called, and to replace it
    std::mutex queueLock;  // the queue, the players and the hooks
    std::deque<Item> queue;
    bool wakePending = false;
    Wake wake;
    Tap tap;
    std::map<int32_t, std::unique_ptr<Link>> players;
    std::vector<std::unique_ptr<Link>> retired;  // links of players who left
    int32_t nextId;
    std::recursive_mutex deliveryLock;  // held while a message is handed to an engine
};
