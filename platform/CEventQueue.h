#pragma once
#include <array>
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
//
// Whoever hosts a game decides what the engine raises, so the road is bounded: it holds at
// most `maxPending` records (one more is dropped, and counted), a drain hands on at most
// `maxPerDrain` (the rest wait for the next frame, in order, so the window keeps drawing
// and answering its keys), and a table's snapshot or the counters replace a copy of theirs
// still waiting, as long as no game event came between them (only the latest shows).
class CEventQueue : public IEventSink {
public:
    struct Limits {
        // A replay's longest jump (every record of its round at once) fits; a host's flood
        // that gets this far is some 60 MB.
        size_t maxPending = 262144;
        // A frame's worth: a few milliseconds of the screen's work even for block moves.
        size_t maxPerDrain = 4096;
    };

    CEventQueue() = default;
    explicit CEventQueue(Limits limits) : limits(limits) {}

    void SetEnabled(bool on) { enabled = on; }
    // Called (on the raiser's thread, outside the queue's lock) when a record arrives in an
    // empty queue, and by a drain that left records waiting: the window thread may be asleep
    // waiting for events. Set before raising.
    void SetWakeUp(std::function<void()> fn) { wakeUp = std::move(fn); }
    bool Enabled() const { return enabled; }
    // Before any record is raised.
    void SetLimits(Limits l) { limits = l; }

    void RaiseEvent(const GameEventRecord& record) override;
    void RaiseTextEvent(const TextEventRecord& record) override;
    void SetCounters(int32_t score, int32_t credit, int creditColour) override;
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;
    // The window side's own events (quit): queued whatever Enabled() says, and never dropped.
    void PostLocal(const GameEventRecord& record);

    // Window thread: hands the oldest queued records to `screen` (at most maxPerDrain), then
    // tells it the batch is over (EndOfBatch). Records raised while draining (a handler that
    // calls the engine back) wait for the next Drain. Returns the number handed on.
    size_t Drain(IEventSink& screen);

    // Window thread: the game these records came from is over. Every waiting record but the
    // window side's own goes, and so does the rest of a batch being handed on (a handler
    // that ends the game asks from inside Drain).
    void DiscardRaised();

    size_t Waiting() const;
    size_t Dropped() const;  // records refused for a full queue since the start

private:
    enum class Kind : uint8_t { Game, Text, Counters, Snapshot };
    struct Item {
        Kind kind;
        bool local;
        GameEventRecord game;
        TextEventRecord text;
        int32_t score, credit, colour, table;
        uint8_t cells[SNAPSHOT_CELLS];
    };
    static constexpr size_t NONE = SIZE_MAX;
    // Call with the mutex held: the slot for a new record, or null when the queue is full.
    Item* Append(Kind kind, bool local = false);
    // Appends a record that `fill` writes (or rewrites the waiting one `merge` names), then
    // wakes the window thread for the first one.
    template <class Fill>
    void Add(Kind kind, size_t* merge, Fill&& fill, bool local = false) {
        bool wasEmpty;
        {
            std::scoped_lock lock(mutex);
            wasEmpty = head == count;
            Item* item = merge && *merge != NONE ? &pending[*merge] : nullptr;
            if (!item) {
                item = Append(kind, local);
                if (!item) return;
                if (merge) *merge = count - 1;
            }
            fill(*item);
        }
        if (wasEmpty && wakeUp) wakeUp();
    }
    void ForgetMergesLocked();

    Limits limits;
    std::atomic<bool> enabled{false};
    mutable std::mutex mutex;
    // Records pending[head..count) wait; the buffer keeps its capacity, so a running game does
    // not allocate once it has grown to a frame's worth of events.
    std::vector<Item> pending;
    size_t head = 0;
    size_t count = 0;
    std::vector<Item> draining;
    bool discardDraining = false;  // window thread only
    // Where a waiting snapshot of each table and the waiting counters are, while no game
    // event has come after them.
    std::array<size_t, TABLE_COUNT> snapshotAt = Nones();
    size_t countersAt = NONE;
    size_t dropped = 0;
    std::function<void()> wakeUp;

    static std::array<size_t, TABLE_COUNT> Nones() {
        std::array<size_t, TABLE_COUNT> a{};
        a.fill(NONE);
        return a;
    }
};
