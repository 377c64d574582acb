/*
 * Keeps the player records by walking a short list for each operation. The setters update every
 * record with the id and, finding none, put a new one in front with the other fields at their
 * defaults, so name, seat and watcher state may arrive in any order.
 */
#include "CPlayerRoster.h"

std::string CPlayerRoster::PlayerName(int32_t id) const {
    for (const PlayerRecord& r : records)
        if (r.id == id) return r.name;
    return "";
}

int32_t CPlayerRoster::PlayerTable(int32_t id) const {
    for (const PlayerRecord& r : records)
        if (r.id == id) return r.table;
    return -1;
}

void CPlayerRoster::SetPlayerName(int32_t id, const std::string& name) {
    bool found = false;
    for (PlayerRecord& r : records)
        if (r.id == id) r.name = name, found = true;
    // At the limit a new id is dropped without notice, while ids already held can still be
    // changed.
    if (!found && !Full()) records.push_front(PlayerRecord{name, id, -1});
}

void CPlayerRoster::SetPlayerTable(int32_t id, int32_t table) {
    bool found = false;
    for (PlayerRecord& r : records)
        if (r.id == id) r.table = table, found = true;
    if (!found && !Full()) records.push_front(PlayerRecord{"", id, table});
}

void CPlayerRoster::SetWatcher(int32_t id, bool watcher) {
    bool found = false;
    for (PlayerRecord& r : records)
        if (r.id == id) r.watcher = watcher, found = true;
    if (!found && !Full()) records.push_front(PlayerRecord{"", id, -1, watcher});
}

void CPlayerRoster::RemovePlayer(int32_t id) {
    records.remove_if([id](const PlayerRecord& r) { return r.id == id; });
}
