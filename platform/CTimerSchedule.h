#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "ITimerService.h"

// The ordered set of pending timers shared by both timer services: due time first, then
// start order. Not thread-safe; the services guard it.
class CTimerSchedule {
public:
    struct Due {
        TimerId id;
        TimerCallback callback;
        intptr_t user;
        TimerGroupId group;
    };

    TimerId Add(uint64_t now, uint32_t delayMs, bool periodic, TimerCallback callback,
                intptr_t user, TimerGroupId group = NO_GROUP);
    // Takes the earliest timer due at or before `now`. A periodic timer is re-armed at
    // once (one period after its due time) unless it is killed while its callback runs.
    std::optional<Due> PopDue(uint64_t now);
    void Remove(TimerId id);
    void RemoveGroup(TimerGroupId group);
    TimerGroupId NewGroup();
    // The due time of the earliest pending timer.
    std::optional<uint64_t> NextDue() const;
    bool Empty() const { return order.empty(); }

private:
    struct Key {
        uint64_t due;
        uint64_t seq;
        bool operator<(const Key& other) const {
            return due != other.due ? due < other.due : seq < other.seq;
        }
    };
    struct Entry {
        TimerId id;
        uint32_t period;  // 0 = one-shot
        TimerCallback callback;
        intptr_t user;
        TimerGroupId group;
    };

    std::map<Key, Entry> order;
    std::unordered_map<TimerId, Key> byId;
    uint64_t nextSeq = 0;
    TimerId nextId = 1;
    TimerGroupId nextGroup = 1;
};
