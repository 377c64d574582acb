/*
 * Time-stamps copies of screen and sound calls for the round being recorded, then passes the calls
 * on. The sink methods build a record and give it to Record(), which stores it or, once the tail
 * has run out, closes the round; RaiseEvent() also starts and ends rounds on certain events. One
 * mutex guards the state and is released before the real sink is called, so a sink that calls back
 * in does not deadlock.
 */
#include "CReplayRecorder.h"

#include <ctime>
#include <utility>

#include "GameEvents.h"

namespace {

// Records that set the screen up for a round: who sits where, who is there.
bool IsSetup(const ReplayRecord& r) {
    if (r.kind == ReplayRecordKind::GameEvent) {
        const int32_t t = r.event.type;
        return t == GameEventType::OWN_TABLE || t == GameEventType::SEAT_TAKEN ||
               t == GameEventType::PLAYER_LEFT || t == GameEventType::TABLE_COUNT;
    }
    if (r.kind == ReplayRecordKind::TextEvent) {
        return r.text.kind == TextEventKind::PLAYER_PRESENT ||
               r.text.kind == TextEventKind::PLAYER_JOINED;
    }
    return false;
}

}  // namespace

CReplayRecorder::CReplayRecorder(IEventSink& events, ISoundSink& sound, Clock clock,
                                 RoundSink onRound, std::function<uint64_t()> wallSeconds)
    : events_(events),
      sound_(sound),
      clock_(std::move(clock)),
      onRound_(std::move(onRound)),
      wallSeconds_(std::move(wallSeconds)) {
    if (!wallSeconds_) wallSeconds_ = [] { return static_cast<uint64_t>(std::time(nullptr)); };
}

void CReplayRecorder::RaiseEvent(const GameEventRecord& record) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        const uint64_t now = clock_();
        if (record.type == GameEventType::GAME_START) {
            // The old round goes out first, since round_ is overwritten below.
            if (recording_) EndRound();
            recording_ = true;
            full_ = false;
            startMs_ = now;
            overAtMs_ = 0;
            round_ = ReplayFile{};
            round_.startedAt = wallSeconds_();
            // The setup copy, all at time 0, comes before the GAME_START that Record() adds below.
            round_.records = setup_;
            for (ReplayRecord& r : round_.records) r.timeMs = 0;
        }
        ReplayRecord r;
        r.kind = ReplayRecordKind::GameEvent;
        r.event = record;
        Record(std::move(r));
        // Noted after Record(), so that the GAME_OVER itself is stored. A repeated ALL_OVER does
        // not lengthen the tail.
        if (recording_ && record.type == GameEventType::GAME_OVER &&
            record.OverCase() == GameOverCase::ALL_OVER && overAtMs_ == 0)
            overAtMs_ = now;
        if (recording_ && record.type == GameEventType::CONNECTION_OVER) EndRound();
    }
    events_.RaiseEvent(record);
}

void CReplayRecorder::RaiseTextEvent(const TextEventRecord& record) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ReplayRecord r;
        r.kind = ReplayRecordKind::TextEvent;
        r.text = record;
        // Only the copy is cut; the screen still gets the whole text.
        if (r.text.text.size() > MAX_REPLAY_TEXT) r.text.text.resize(MAX_REPLAY_TEXT);
        Record(std::move(r));
    }
    events_.RaiseTextEvent(record);
}

void CReplayRecorder::SetCounters(int32_t score, int32_t credit, int creditColour) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ReplayRecord r;
        r.kind = ReplayRecordKind::Counters;
        r.numbers[0] = score;
        r.numbers[1] = credit;
        r.numbers[2] = creditColour;
        Record(std::move(r));
    }
    events_.SetCounters(score, credit, creditColour);
}

void CReplayRecorder::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ReplayRecord r;
        r.kind = ReplayRecordKind::Snapshot;
        r.table = table;
        std::copy(cells, cells + SNAPSHOT_CELLS, r.cells);
        Record(std::move(r));
    }
    events_.ShowTableSnapshot(cells, table);
}

void CReplayRecorder::Play(int kind, int number) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ReplayRecord r;
        r.kind = ReplayRecordKind::Sound;
        r.numbers[0] = kind;
        r.numbers[1] = number;
        Record(std::move(r));
    }
    sound_.Play(kind, number);
}

void CReplayRecorder::Record(ReplayRecord&& record) {
    const uint64_t now = clock_();
    // Comes before the recording test, so that seats taken between rounds reach the next round's
    // file.
    if (IsSetup(record)) Remember(record);
    if (!recording_) return;
    // With the round over at 60000, a record at 62999 is kept; one at 63000 ends the round and is
    // not stored.
    if (overAtMs_ != 0 && now >= overAtMs_ + TAIL_MS) {
        EndRound();
        return;
    }
    // The limit stops the storing, not the round: recording_ stays true, so what was kept is still
    // delivered at the end.
    if (full_ || round_.records.size() >= MAX_RECORDS) {
        full_ = true;
        return;
    }
    const uint64_t since = now >= startMs_ ? now - startMs_ : 0;
    record.timeMs = static_cast<uint32_t>(std::min<uint64_t>(since, UINT32_MAX));
    round_.records.push_back(std::move(record));
}

void CReplayRecorder::Remember(const ReplayRecord& record) {
    // A new table count or own table starts a new seating; the roster lines stay.
    if (setup_.size() >= MAX_SETUP_RECORDS) setup_.erase(setup_.begin());
    setup_.push_back(record);
}

// Call with the lock held. The callback runs under it too, so it must not call the recorder: the
// mutex is not recursive. A round without records is dropped without a callback.
void CReplayRecorder::EndRound() {
    recording_ = false;
    overAtMs_ = 0;
    ReplayFile finished = std::move(round_);
    round_ = ReplayFile{};
    if (onRound_ && !finished.records.empty()) onRound_(std::move(finished));
}

// Needed when nothing follows a round: Record() notices that the tail has run out only when
// another record arrives.
void CReplayRecorder::FinishIfEnded() {
    std::lock_guard<std::mutex> hold(lock_);
    if (recording_ && overAtMs_ != 0 && clock_() >= overAtMs_ + TAIL_MS) EndRound();
}

void CReplayRecorder::Finish() {
    std::lock_guard<std::mutex> hold(lock_);
    if (recording_) EndRound();
}

bool CReplayRecorder::Recording() const {
    std::lock_guard<std::mutex> hold(lock_);
    return recording_;
}
