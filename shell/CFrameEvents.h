#pragma once
#include "IEventSink.h"

class CGameApp;

// Where the event queue is drained, on the window thread: the quit event belongs to the
// program itself (it ends the loop), everything else goes on to the game screen.
class CFrameEvents final : public IEventSink {
public:
    explicit CFrameEvents(CGameApp& app) : app(app) {}
    void SetScreen(IEventSink* sink) { screen = sink; }

    void RaiseEvent(const GameEventRecord& record) override;
    void RaiseTextEvent(const TextEventRecord& record) override;
    void SetCounters(int32_t score, int32_t credit, int creditColour) override;
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;

private:
    CGameApp& app;
    IEventSink* screen = nullptr;
};
