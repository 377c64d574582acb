#pragma once
#include <cstdint>

#include "EventRecords.h"
#include "TableGeometry.h"

constexpr int SNAPSHOT_CELLS = TABLE_CELLS;  // one table, column-major: column * 15 + row

// Everything the engine shows goes through this sink, in the order raised. The program's
// sink queues to the window thread (CEventQueue) and never blocks the caller; tests and
// the trace tool record or print directly. Called from the engine's threads.
class IEventSink {
public:
    virtual ~IEventSink() = default;
    virtual void RaiseEvent(const GameEventRecord& record) = 0;
    virtual void RaiseTextEvent(const TextEventRecord& record) = 0;
    // Targets of the score and credit counters, and the credit colour: 1 + the credit's
    // spell tier (CreditTier), "creditcolor1".."creditcolor4".
    virtual void SetCounters(int32_t score, int32_t credit, int creditColour) = 0;
    // Another player's table: 105 cell bytes (0xFF empty, otherwise a block code).
    virtual void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) = 0;
    // After a batch of records handed on together (one drain of the queue): what several
    // records of the batch asked for is done here once.
    virtual void EndOfBatch() {}
};

// Shows nothing: for engines that have no screen to feed.
class CSilentEvents : public IEventSink {
public:
    void RaiseEvent(const GameEventRecord&) override {}
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
};
