#pragma once
#include <array>
#include <cstdint>

#include "CGameEngine.h"
#include "CTimerGroup.h"
#include "IEventSink.h"
#include "ITimerService.h"

// A yardstick for the computer players, written apart from them: it plays a person's seat
// by one plain rule, with a line simulation of its own. Each piece goes where it clears the
// most blocks (chains counted), else into the lowest column; it keeps a fixed, person-like
// pace and casts each spell it gains as Space does (the server picks the target).
// Single-threaded: its events and its presses run on the match's manual clock.
class CGreedyPlayer : public IEventSink {
public:
    static constexpr uint32_t REACTION_MS = 300;
    static constexpr uint32_t PRESS_MS = 160;

    explicit CGreedyPlayer(ITimerService& timers);
    ~CGreedyPlayer() override;
    void Attach(CGameEngine* engine) { this->engine = engine; }

    void RaiseEvent(const GameEventRecord& record) override;
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}

    // Blocks a drop at `column` clears on `cells` (7 x 15 colours, -1 free), chains included;
    // -1 when the column has no room.
    using Grid = std::array<std::array<int8_t, 15>, 7>;
    static int Clears(Grid grid, int column, const int8_t (&piece)[3]);

private:
    void Tick();
    void Choose(const OwnGameView& view);

    CTimerGroup timers;
    CGameEngine* engine = nullptr;
    uint64_t readyAt = 0;      // the next press, no sooner
    uint32_t serial = 0;       // new pieces seen
    uint32_t chosenFor = 0;    // the piece the target is for
    int targetColumn = 3;
    int rotations = 0;
    bool dropping = false;
};
