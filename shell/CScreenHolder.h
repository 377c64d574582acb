#pragma once
#include <memory>

class CGameApp;
class CGameScreen;
class CSkin;

// The game screen as the program holds it: made once the window and the sound are there,
// handed the queued records before each frame and before each mode command, told what
// changes when a game comes or goes, released before the display. Everything that may come
// before it is made or after it is gone asks it through here, so "no screen" is handled
// once. Window thread only.
class CScreenHolder {
public:
    explicit CScreenHolder(CGameApp& app) : app(app) {}

    // Builds the screen of the skin the settings name.
    void Make(CSkin& skin);
    // Its elements and the dialogs on the renderer go (quitting); the screen itself stays.
    void Release();
    void Drop();
    CGameScreen* Get() const { return screen.get(); }

    // One frame's share of the queued records, or `everything` queued (before a mode command
    // or a replay's jump, which must come after what was raised before it).
    void Drain(bool everything = false);

    // What goes or changes when a game comes or goes.
    void ClearBlockSprites();
    void HidePieces();
    void SetGameRunning(bool on);
    void LayoutGameScreen();
    void SetLaunchButton(int state);
    void ClearRoster();

private:
    struct ScreenDeleter {
        void operator()(CGameScreen* s) const;
    };

    CGameApp& app;
    std::unique_ptr<CGameScreen, ScreenDeleter> screen;
    bool draining = false;  // a handler's mode command drains again: once at a time
};
