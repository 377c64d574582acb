#pragma once
#include <mutex>

#include "IEventSink.h"

// Passes a session's records on to the program's sink until Close: a game that is left may
// go on raising while it closes on another thread, and nothing of it must reach the screen
// of the next game. Any thread may raise; Close returns once no record is being passed on.
class CEventGate final : public IEventSink {
public:
    explicit CEventGate(IEventSink& target) : target(target) {}

    void Close() {
        std::scoped_lock guard(lock);
        open = false;
    }
    bool Open() const {
        std::scoped_lock guard(lock);
        return open;
    }

    void RaiseEvent(const GameEventRecord& record) override {
        std::scoped_lock guard(lock);
        if (open) target.RaiseEvent(record);
    }
    void RaiseTextEvent(const TextEventRecord& record) override {
        std::scoped_lock guard(lock);
        if (open) target.RaiseTextEvent(record);
    }
    void SetCounters(int32_t score, int32_t credit, int creditColour) override {
        std::scoped_lock guard(lock);
        if (open) target.SetCounters(score, credit, creditColour);
    }
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override {
        std::scoped_lock guard(lock);
        if (open) target.ShowTableSnapshot(cells, table);
    }

private:
    IEventSink& target;
    mutable std::mutex lock;
    bool open = true;
};
