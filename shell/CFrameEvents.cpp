#include "CFrameEvents.h"

#include "CGameApp.h"

void CFrameEvents::RaiseEvent(const GameEventRecord& record) {
    if (record.type == CGameApp::EVENT_QUIT) {
        // The quit event holds the window for a moment (the last sounds, the last frame)
        // before everything is taken down.
        SDL_Delay(CGameApp::QUIT_DELAY_MS);
        app.QuitGame();
        return;
    }
    if (screen) screen->RaiseEvent(record);
}

void CFrameEvents::RaiseTextEvent(const TextEventRecord& record) {
    if (screen) screen->RaiseTextEvent(record);
}

void CFrameEvents::SetCounters(int32_t score, int32_t credit, int creditColour) {
    if (screen) screen->SetCounters(score, credit, creditColour);
}

void CFrameEvents::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    if (screen) screen->ShowTableSnapshot(cells, table);
}
