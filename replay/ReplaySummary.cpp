#include "ReplaySummary.h"

#include <algorithm>
#include <map>

#include "CReplayLibrary.h"
#include "GameEvents.h"

ReplaySummary SummariseReplay(const ReplayFile& replay) {
    ReplaySummary summary;
    std::map<int32_t, std::string> names;  // player id -> name
    std::vector<int32_t> present, seated;  // ids, in the order they came
    int32_t winnerId = -1;
    auto note = [](std::vector<int32_t>& ids, int32_t id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    };
    for (const ReplayRecord& r : replay.records) {
        summary.lengthMs = std::max(summary.lengthMs, r.timeMs);
        if (r.kind == ReplayRecordKind::TextEvent &&
            r.text.kind == Code(TextEventKind::PLAYER_PRESENT) && !r.text.text.empty()) {
            names[r.text.a] = r.text.text;
            note(present, r.text.a);
        }
        if (r.kind != ReplayRecordKind::GameEvent) continue;
        // (The server's own voice is seated at no table, -1.)
        if (r.event.type == Code(GameEventType::SEAT_TAKEN) && r.event.a1 >= 0) note(seated, r.event.a2);
        if (r.event.type == Code(GameEventType::ROUND_RESULT))
            winnerId = r.event.a1;  // the last word on the round
    }
    // Those who sat at a table played; the server's voice and watchers did not (a round
    // that tells no seats names everyone present).
    for (int32_t id : seated.empty() ? present : seated) {
        const auto it = names.find(id);
        if (it != names.end()) summary.players.push_back(it->second);
    }
    if (winnerId > 0) {
        const auto it = names.find(winnerId);
        if (it != names.end()) summary.winner = it->second;
    }
    return summary;
}

std::string DescribeReplay(const ReplaySummary& summary) {
    std::string line;
    for (const std::string& name : summary.players) line += (line.empty() ? "" : ", ") + name;
    if (!summary.winner.empty()) line += (line.empty() ? "" : " - ") + summary.winner + " won";
    const uint32_t seconds = (summary.lengthMs + 500) / 1000;
    if (seconds > 0) {
        const std::string secs = std::to_string(seconds % 60);
        line += (line.empty() ? "" : " - ") + std::to_string(seconds / 60) + ":" +
                (secs.size() < 2 ? "0" : "") + secs;
    }
    return line;
}

std::string DescribeReplayFile(const std::string& path) {
    ReplayFile replay;
    std::string error;
    if (!CReplayLibrary::Load(path, replay, error)) return error;
    return DescribeReplay(SummariseReplay(replay));
}
