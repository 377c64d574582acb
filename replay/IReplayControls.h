#pragma once
#include <string>

// What a player can do while watching a replay: the program's keys and buttons call these.
// Window thread only.
class IReplayControls {
public:
    virtual ~IReplayControls() = default;
    virtual void TogglePause() = 0;
    virtual void Faster() = 0;   // doubles the speed, up to ×8
    virtual void Slower() = 0;   // halves it, down to ×0.5
    virtual void SeekBy(int seconds) = 0;
    virtual void NextHighlight() = 0;  // the next spell cast or combo
    virtual void NextPointOfView() = 0;  // the next table's view, back to ours after the last
    // One line for the screen: "Replay ×2 0:35 / 3:02, table 3 (paused)".
    virtual std::string StatusLine() const = 0;
};
