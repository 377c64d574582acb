#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "ISoundSink.h"
#include "ReplayFormat.h"

// Records what a player's screen is shown during each round, on its way to the screen: it
// stands between the engine and the real event and sound sinks, passes everything on
// unchanged, and keeps a copy with its time. The player's own table is thus recorded in
// full (every event), the other tables as the snapshots that reached us, with the casts,
// chat and game messages.
//
// A recording starts at each round's start, carrying the seating and roster records seen
// before it so that a replay can set the screen up; it ends a few seconds after the round
// is over for everybody (so that the winner's message is in), at the next round's start, at
// the end of the connection, or at Finish(). Each finished round goes to `onRound`, on the
// thread that ended it: keep that quick (hand the file to a worker).
//
// Any thread may call the sinks (the engine's timer and network threads); calls are
// serialised here. A round that grows beyond MAX_RECORDS stops being recorded, so that a
// flood from a hostile peer cannot fill the memory; the game itself goes on.
class CReplayRecorder : public IEventSink, public ISoundSink {
public:
    using Clock = std::function<uint64_t()>;  // milliseconds, never going back
    using RoundSink = std::function<void(ReplayFile&&)>;

    static constexpr size_t MAX_RECORDS = MAX_REPLAY_RECORDS;  // about an hour of a busy round
    static constexpr size_t MAX_SETUP_RECORDS = 256;
    static constexpr uint64_t TAIL_MS = 3000;  // kept after the round is over

    CReplayRecorder(IEventSink& events, ISoundSink& sound, Clock clock, RoundSink onRound,
                    std::function<uint64_t()> wallSeconds = nullptr);

    void RaiseEvent(const GameEventRecord& record) override;
    void RaiseTextEvent(const TextEventRecord& record) override;
    void SetCounters(int32_t score, int32_t credit, int creditColour) override;
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;
    void Play(int kind, int number) override;

    // Ends a round whose tail has run out by now (the owner may call this from a timer or
    // its loop); Finish() ends whatever is being recorded.
    void FinishIfEnded();
    void Finish();

    bool Recording() const;

private:
    void Record(ReplayRecord&& record);  // with the lock held
    void Remember(const ReplayRecord& record);
    void EndRound();

    IEventSink& events_;
    ISoundSink& sound_;
    Clock clock_;
    RoundSink onRound_;
    std::function<uint64_t()> wallSeconds_;

    mutable std::mutex lock_;
    bool recording_ = false;
    bool full_ = false;
    uint64_t startMs_ = 0;
    uint64_t overAtMs_ = 0;  // 0 while the round runs
    ReplayFile round_;
    std::vector<ReplayRecord> setup_;  // seating and roster records since the session began
};
