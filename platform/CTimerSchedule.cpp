/*
 * Each pending timer sits in two containers: a map sorted by due time, whose front fires next, and
 * an index from id to map key, which lets a kill by id skip the scan. Add, PopDue and both
 * removals change the two together. The clock is never read here; callers pass the time in.
 */
#include "CTimerSchedule.h"

TimerId CTimerSchedule::Add(uint64_t now, uint32_t delayMs, bool periodic, TimerCallback callback,
                            intptr_t user, TimerGroupId group) {
    TimerId id = nextId++;
    if (nextId == NO_TIMER) nextId = 1;
    // The sequence number keeps keys unique: without it, a second timer due in the same
    // millisecond would be dropped by emplace.
    Key key{now + delayMs, nextSeq++};
    // A periodic timer of period 0 would fire forever at one instant; treat it as 1 ms.
    uint32_t period = periodic ? (delayMs == 0 ? 1 : delayMs) : 0;
    order.emplace(key, Entry{id, period, std::move(callback), user, group});
    byId.emplace(id, key);
    return id;
}

std::optional<CTimerSchedule::Due> CTimerSchedule::PopDue(uint64_t now) {
    if (order.empty() || order.begin()->first.due > now) return std::nullopt;
    auto node = order.extract(order.begin());
    Entry& entry = node.mapped();
    // Copied rather than moved, since a periodic entry returns to the map with its callback.
    Due due{entry.id, entry.callback, entry.user, entry.group};
    if (entry.period == 0) {
        byId.erase(entry.id);
    } else {
        // Re-use the node so that a running periodic timer never allocates.
        node.key() = Key{node.key().due + entry.period, nextSeq++};
        // Counting from the old due time stops lateness adding up: period 100, due 1000, popped at
        // 1250 gives 1100, still due at once.
        byId[entry.id] = node.key();
        order.insert(std::move(node));
    }
    return due;
}

void CTimerSchedule::Remove(TimerId id) {
    auto it = byId.find(id);
    if (it == byId.end()) return;
    order.erase(it->second);
    byId.erase(it);
}

void CTimerSchedule::RemoveGroup(TimerGroupId group) {
    if (group == NO_GROUP)
        return;
    for (auto it = order.begin(); it != order.end();) {
        if (it->second.group == group) {
            byId.erase(it->second.id);
            it = order.erase(it);
        } else {
            ++it;
        }
    }
}

TimerGroupId CTimerSchedule::NewGroup() {
    const TimerGroupId group = nextGroup++;
    if (nextGroup == NO_GROUP)
        nextGroup = 1;
    return group;
}

std::optional<uint64_t> CTimerSchedule::NextDue() const {
    if (order.empty()) return std::nullopt;
    return order.begin()->first.due;
}
