/*
 * Copies raised records into reusable slots under a mutex and replays them on a sink from Drain.
 * The number of live records is pendingCount, not the vector's size, because the buffers never
 * shrink. The sink is called with the mutex released, so its handlers may raise new records.
 */
#include "CEventQueue.h"

#include <cstring>

CEventQueue::Item& CEventQueue::Append(Kind kind) {
    // Slots are reused without being cleared: only the fields that belong to the item's kind are
    // current.
    if (pendingCount == pending.size()) pending.emplace_back();
    Item& item = pending[pendingCount++];
    item.kind = kind;
    return item;
}

void CEventQueue::RaiseEvent(const GameEventRecord& record) {
    if (!enabled) return;
    PostLocal(record);
}

void CEventQueue::PostLocal(const GameEventRecord& record) {
    Add(Kind::Game, [&record](Item& item) { item.game = record; });
}

void CEventQueue::RaiseTextEvent(const TextEventRecord& record) {
    if (!enabled) return;
    Add(Kind::Text, [&record](Item& item) { item.text = record; });
}

void CEventQueue::SetCounters(int32_t score, int32_t credit, int creditColour) {
    if (!enabled) return;
    Add(Kind::Counters, [=](Item& item) {
        item.score = score;
        item.credit = credit;
        item.colour = creditColour;
    });
}

void CEventQueue::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    if (!enabled) return;
    Add(Kind::Snapshot, [&cells, table](Item& item) {
        std::memcpy(item.cells, cells, sizeof cells);
        item.table = table;
    });
}

size_t CEventQueue::Drain(IEventSink& screen) {
    size_t count;
    {
        std::scoped_lock lock(mutex);
        // New records now go to the other buffer, so the loop below can read without the lock. A
        // handler must not call Drain itself: a second swap would change the buffer under this
        // loop.
        std::swap(pending, draining);
        count = pendingCount;
        pendingCount = 0;
    }
    for (size_t i = 0; i < count; ++i) {
        Item& item = draining[i];
        switch (item.kind) {
            case Kind::Game: screen.RaiseEvent(item.game); break;
            case Kind::Text: screen.RaiseTextEvent(item.text); break;
            case Kind::Counters: screen.SetCounters(item.score, item.credit, item.colour); break;
            case Kind::Snapshot: screen.ShowTableSnapshot(item.cells, item.table); break;
        }
    }
    return count;
}
