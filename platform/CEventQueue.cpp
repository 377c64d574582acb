/*
 * Records are copied under the mutex into one reused buffer, where head and count bound the
 * waiting span. Drain moves the oldest part into a second buffer and calls the screen with the
 * mutex released, so a handler may raise more records or call DiscardRaised without deadlock. The
 * merge positions are indexes into the first buffer, so whatever shifts or removes records must
 * also forget them.
 */
#include "CEventQueue.h"

#include <algorithm>
#include <cstring>

CEventQueue::Item* CEventQueue::Append(Kind kind, bool local) {
    // Local records pass this check, so the waiting span can grow beyond maxPending.
    if (count - head >= limits.maxPending && !local) {
        ++dropped;
        return nullptr;
    }
    if (count == pending.size()) {
        // Records already handed on leave room at the front before the buffer grows.
        if (head > 0) {
            // With head 3 and count 8 in a buffer of 8, the five waiting records move to slots 0
            // to 4, and the old indexes no longer fit.
            std::move(pending.begin() + static_cast<std::ptrdiff_t>(head),
                      pending.begin() + static_cast<std::ptrdiff_t>(count), pending.begin());
            count -= head;
            head = 0;
            ForgetMergesLocked();
        }
        if (count == pending.size()) pending.emplace_back();
    }
    Item& item = pending[count++];
    // The slot may hold an older record's data; only the fields belonging to kind are valid.
    item.kind = kind;
    item.local = local;
    return &item;
}

void CEventQueue::ForgetMergesLocked() {
    snapshotAt.fill(NONE);
    countersAt = NONE;
}

void CEventQueue::RaiseEvent(const GameEventRecord& record) {
    if (!enabled) return;
    Add(Kind::Game, nullptr, [&](Item& item) {
        item.game = record;
        ForgetMergesLocked();  // what came before it is no longer the latest alone
    });
}

void CEventQueue::PostLocal(const GameEventRecord& record) {
    Add(Kind::Game, nullptr, [&](Item& item) {
        item.game = record;
        ForgetMergesLocked();
    }, true);
}

void CEventQueue::RaiseTextEvent(const TextEventRecord& record) {
    if (!enabled) return;
    Add(Kind::Text, nullptr, [&record](Item& item) { item.text = record; });
}

void CEventQueue::SetCounters(int32_t score, int32_t credit, int creditColour) {
    if (!enabled) return;
    Add(Kind::Counters, &countersAt, [=](Item& item) {
        item.score = score;
        item.credit = credit;
        item.colour = creditColour;
    });
}

void CEventQueue::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    if (!enabled) return;
    // A table number out of range has no merge position, so its snapshot is always appended.
    size_t* merge = table >= 0 && table < TABLE_COUNT ? &snapshotAt[static_cast<size_t>(table)] : nullptr;
    Add(Kind::Snapshot, merge, [&cells, table](Item& item) {
        std::memcpy(item.cells, cells, sizeof cells);
        item.table = table;
    });
}

size_t CEventQueue::Drain(IEventSink& screen) {
    size_t n;
    bool more;
    {
        std::scoped_lock lock(mutex);
        // At least one record is taken even if maxPerDrain is 0, or the queue would never empty.
        // With 10000 waiting and a limit of 4096, three drains take 4096, 4096 and 1808.
        n = std::min(count - head, std::max<size_t>(limits.maxPerDrain, 1));
        if (draining.size() < n) draining.resize(n);
        std::move(pending.begin() + static_cast<std::ptrdiff_t>(head),
                  pending.begin() + static_cast<std::ptrdiff_t>(head + n), draining.begin());
        head += n;
        if (head == count) head = count = 0;
        // The records handed on are no longer there to be replaced.
        ForgetMergesLocked();
        more = head != count;
    }
    // Cleared here so that a discard made between drains does not hit this new batch.
    discardDraining = false;
    for (size_t i = 0; i < n; ++i) {
        Item& item = draining[i];
        if (discardDraining && !item.local) continue;
        switch (item.kind) {
            case Kind::Game: screen.RaiseEvent(item.game); break;
            case Kind::Text: screen.RaiseTextEvent(item.text); break;
            case Kind::Counters: screen.SetCounters(item.score, item.credit, item.colour); break;
            case Kind::Snapshot: screen.ShowTableSnapshot(item.cells, item.table); break;
        }
    }
    if (n > 0) screen.EndOfBatch();
    // The rest wait for the next frame; the window thread must not sleep until then.
    if (more && wakeUp) wakeUp();
    return n;
}

void CEventQueue::DiscardRaised() {
    discardDraining = true;
    std::scoped_lock lock(mutex);
    // Kept records slide down in order; kept never passes i, so no unread record is overwritten.
    size_t kept = head;
    for (size_t i = head; i < count; ++i)
        if (pending[i].local) pending[kept++] = std::move(pending[i]);
    count = kept;
    if (head == count) head = count = 0;
    ForgetMergesLocked();
}

size_t CEventQueue::Waiting() const {
    std::scoped_lock lock(mutex);
    return count - head;
}

size_t CEventQueue::Dropped() const {
    std::scoped_lock lock(mutex);
    return dropped;
}
