#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

// The window side's own list of the players of a network game, newest first: names from
// text event 20, tables from game event 6, watchers from game event 48, departures from
// game event 22. Every operation
// naming an id applies to every record with that id. Window thread only.
struct PlayerRecord {
    std::string name;    // empty until announced
    int32_t id = 0;
    int32_t table = -1;  // 0..15 once seated
    bool watcher = false;  // watches the game: no table, listed apart
};

class CPlayerRoster {
public:
    // Ids beyond this many are not taken: a host's events cannot grow the list without end.
    static constexpr size_t DEFAULT_MAX_RECORDS = 64;
    void SetMaxRecords(size_t n) { maxRecords = n; }

    // The first record's name, or "" for an id the roster does not hold.
    std::string PlayerName(int32_t id) const;
    int32_t PlayerTable(int32_t id) const;  // -1 when not seated or unknown
    void SetPlayerName(int32_t id, const std::string& name);
    void SetPlayerTable(int32_t id, int32_t table);
    void SetWatcher(int32_t id, bool watcher);
    void RemovePlayer(int32_t id);
    void ClearRoster() { records.clear(); }

    const std::list<PlayerRecord>& Records() const { return records; }
    // Tests: a record put in front as it stands (the roster's own operations never make
    // two records of one id).
    void PushFront(const PlayerRecord& record) { records.push_front(record); }

private:
    bool Full() const { return records.size() >= maxRecords; }

    std::list<PlayerRecord> records;
    size_t maxRecords = DEFAULT_MAX_RECORDS;
};
