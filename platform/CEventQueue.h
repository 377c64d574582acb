#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "IEventSink.h"

// The ordered road from the engine's threads to the window thread. Raisers append and
// return at once; the window thread calls Drain() before each frame and the records reach
// the screen's own sink in the order they were raised. While disabled (before the screen
// exists, and from quitting on) raised records are dropped, except PostLocal ones.
class CEventQueue : public IEventSink {
public:
    void SetEnabled(bool on) { enabled = on; }
    // Called (on the raiser's thread, outside the queue's lock) when a record arrives in an
    // empty queue: the window thread may be asleep waiting for events. Set before raising.
    void SetWakeUp(std::function<void()> fn) { wakeUp = std::move(fn); }
    bool Enabled() const { return enabled; }

    void RaiseEvent(const GameEventRecord& record) override;
    void RaiseTextEvent(const TextEventRecord& record) override;
    void SetCounters(int32_t score, int32_t credit, int creditColour) override;
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;
    // The window side's own events (quit): queued whatever Enabled() says.
    void PostLocal(const GameEventRecord& record);

    // Window thread: hands every queued record to `screen`, oldest first. Records raised
    // while draining (a handler that calls the engine back) wait for the next Drain.
    // Returns the number of records handed on.
    size_t Drain(IEventSink& screen);

private:
    enum class Kind : uint8_t { Game, Text, Counters, Snapshot };
    struct Item {
        Kind kind;
        GameEventRecord game;
        TextEventRecord text;
        int32_t score, credit, colour, table;
        uint8_t cells[SNAPSHOT_CELLS];
    };
    Item& Append(Kind kind);  // call with the mutex held
    // Appends a record that `fill` writes, then wakes the window thread for the first one.
    template <class Fill>
    void Add(Kind kind, Fill&& fill) {
        bool wasEmpty;
        {
            std::scoped_lock lock(mutex);
            wasEmpty = pendingCount == 0;
            fill(Append(kind));
        }
        if (wasEmpty && wakeUp) wakeUp();
    }

    std::atomic<bool> enabled{false};
    std::mutex mutex;
    // Two buffers swapped at each drain keep their capacity, so a running game does not
    // allocate once the buffers have grown to a frame's worth of events.
    std::vector<Item> pending;
    std::vector<Item> draining;
    size_t pendingCount = 0;
    std::function<void()> wakeUp;
};
