#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ISoundSink.h"
#include "ReplayFormat.h"

// Plays a recorded round back into the real game screen and sound player, at its own pace:
// paused or at ×0.5 to ×8, seeking by time or to the next spell cast or combo, from the
// recording player's point of view or from any other table's.
//
// Another table's point of view: the screen is told that table is ours, so it takes the
// big slot; what it shows there is that table's snapshots, and the recording player's own
// table, rebuilt from its block events, is shown as snapshots in its own slot. What only
// concerned the recording player (its piece, preview, pile, counters, spell effects, its
// win or loss) stays out of that view.
//
// Seeking starts again from an empty screen (`resetScreen`) when it goes back, and runs the
// records up to the new place between two REPLAY_RUN_UP events: the screen then makes no
// sound and no particles and sets its counters at once, so that the picture there is the
// one a straight play shows. Only what a round's screen shows is passed on: a file cannot
// quit or steer the program. Window thread only, like the screen it drives.
class CReplayPlayer {
public:
    static constexpr double MIN_SPEED = 0.5;
    static constexpr double MAX_SPEED = 8.0;
    static constexpr int64_t SEEK_STEP_MS = 5000;
    static constexpr uint32_t HIGHLIGHT_LEAD_MS = 500;

    CReplayPlayer(ReplayFile file, IEventSink& screen, ISoundSink& sound,
                  std::function<void()> resetScreen);

    // Real time has moved on by `elapsedMs`: plays what falls due at the current speed.
    void Update(uint32_t elapsedMs);
    void SetSpeed(double speed);  // clamped to MIN_SPEED..MAX_SPEED
    double Speed() const { return speed_; }
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }

    void Seek(uint32_t ms);
    void SeekBy(int64_t deltaMs);
    // Moves to the next spell cast or combo after the current place; false when none is left.
    bool SeekToNextHighlight();

    void SetPointOfView(int table);  // -1: the recording player's own table
    int PointOfView() const { return viewTable_; }
    int RecordingTable() const { return ownTable_; }
    std::vector<int> Tables() const;  // every table seen in the round, in order

    uint32_t Position() const { return position_; }
    uint32_t Length() const;
    bool AtEnd() const { return next_ >= file_.records.size(); }

private:
    void PlayUpTo(uint32_t ms, bool withSound);
    // Silently, the screen told that it runs up (no particles, no sound).
    void RunUpTo(uint32_t ms);
    void Deliver(const ReplayRecord& record, bool withSound);
    bool OwnTableEvent(const GameEventRecord& e) const;
    void TrackOwnTable(const GameEventRecord& e);
    void ShowOwnTableAsSnapshot();
    void Restart();

    struct Block {
        int32_t column, row, code;
    };

    ReplayFile file_;
    IEventSink& screen_;
    ISoundSink& sound_;
    std::function<void()> resetScreen_;
    std::vector<uint32_t> highlights_;
    int ownTable_ = -1;

    size_t next_ = 0;
    uint32_t position_ = 0;
    double speed_ = 1.0;
    double carryMs_ = 0;
    bool paused_ = false;
    int viewTable_ = -1;
    std::map<int32_t, Block> ownBlocks_;  // block id -> where it is, for other points of view
    bool ownTableChanged_ = false;
};
