// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the network play tests are made of: players that are a real engine on a real ENet
// client with the real timer thread, a sink and a tap that record what each one saw, the
// real game server hosting through the ENet server, and a second process to kill.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CChildProcess.h"
#include "CGameEngine.h"
#include "CGameServer.h"
#include "CTimerService.h"
#include "CTransportClient.h"
#include "CTransportServer.h"

// Every wait of these tests: generous, because a loaded CI machine may stall a thread for
// a long moment; a passing test never waits this long.
constexpr std::chrono::milliseconds NETPLAY_WAIT{20000};

// Keeps what was recorded under one lock and wakes waiters whenever it changes.
template <typename State>
class CRecorded {
public:
    // True as soon as pred(state) holds; false when the time is up.
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds timeout = NETPLAY_WAIT) const {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, timeout, [&] { return pred(state); });
    }
    State Copy() const {
        std::lock_guard<std::mutex> guard(mutex);
        return state;
    }

protected:
    template <typename F>
    void Change(F f) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            f(state);
        }
        changed.notify_all();
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    State state;
};

struct ShownTable {
    int table = -1;
    std::vector<uint8_t> cells;  // 105, column-major
};

// One thing the screen was given, with when (steady clock, ms): to play it again on a
// screen at its pace.
struct TimedRecord {
    enum Kind { Event, Text, Counters, Snapshot } kind = Event;
    uint64_t ms = 0;
    GameEventRecord event;
    TextEventRecord text;
    int32_t counters[3] = {};
    ShownTable snapshot;
};

struct SinkState {
    std::vector<TimedRecord> timeline;
    std::vector<GameEventRecord> events;
    std::vector<TextEventRecord> texts;
    std::vector<ShownTable> shown;
    std::vector<int32_t> order;  // game event types and TextMark(kind), as raised

    static constexpr int32_t TextMark(int32_t kind) { return 1000 + kind; }

    size_t Count(GameEventType type) const;
    size_t Count(const GameEventRecord& like) const;  // type and a1..a3 equal
    size_t CountText(TextEventKind kind, const std::string& text) const;
    size_t Shown(int table) const;
};

// The engine's screen side, for any thread.
class CRecordingSink : public IEventSink, public CRecorded<SinkState> {
public:
    void RaiseEvent(const GameEventRecord& record) override;
    void RaiseTextEvent(const TextEventRecord& record) override;
    void SetCounters(int32_t score, int32_t credit, int colour) override;
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;
};

struct TapState {
    std::vector<std::vector<uint8_t>> received;  // every message, in arrival order
    int lost = 0;

    std::vector<MessageType> Types() const;
    std::vector<GameMessage> Games(GameMessageKind kind) const;
};

// Sits between the client transport and the engine: hands every message on first and
// records it afterwards, so a recorded message has been handled by the engine.
class CSessionTap : public ISessionHandler, public CRecorded<TapState> {
public:
    explicit CSessionTap(ISessionHandler& inner) : inner(inner) {}
    void OnSessionMessage(const uint8_t* data, size_t size) override;
    void OnConnectionLost() override;
    void OnLinkInterrupted() override { inner.OnLinkInterrupted(); }
    void OnLinkRestored() override { inner.OnLinkRestored(); }
    void OnUndelivered(const std::vector<std::vector<uint8_t>>& messages) override {
        inner.OnUndelivered(messages);
    }

private:
    ISessionHandler& inner;
};

// One player as in the real program: engine, timers and an ENet client of its own.
class CNetPlayer {
public:
    explicit CNetPlayer(std::string name, TransportLimits limits = {});
    ~CNetPlayer();
    CNetPlayer(const CNetPlayer&) = delete;
    CNetPlayer& operator=(const CNetPlayer&) = delete;

    // Connects; the server then greets and seats the engine by itself.
    bool Join(const std::string& address);
    // Connects as a watcher: the connect's result.
    ConnectResult Watch(const std::string& address);
    // Waits for our own table (event 5); -1 when none came.
    int WaitForTable(std::chrono::milliseconds timeout = NETPLAY_WAIT);

    int32_t Id() const { return client.PlayerId(); }
    int Table() const { return engine.OwnTable(); }
    bool Saw(const GameEventRecord& like, size_t times = 1) const;

    const std::string name;
    CTimerService timers;
    CRandom random;
    CRecordingSink sink;
    CSilentSound sound;
    CGameEngine engine;
    CSessionTap tap;
    CTransportClient client;
};

// Another program on this machine: a player or a host (netplay_peer), killed outright by
// the test, as a crash or a pulled plug would end it.
class CPeerProcess : public CChildProcess {
public:
    explicit CPeerProcess(const std::vector<std::string>& args);
    std::string ReadLine(std::chrono::milliseconds timeout = NETPLAY_WAIT) {
        return CChildProcess::ReadLine(timeout);
    }
};

// A game hosted over ENet on a free port of 127.0.0.1.
class CHostedGame {
public:
    explicit CHostedGame(int tables, TransportLimits limits = {});
    ~CHostedGame();
    bool Hosting() const { return !address.empty(); }

    CRandom random{1234};
    CGameServer server{random};
    std::string address;
};
