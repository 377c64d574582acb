#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CDisplayDevice.h"
#include "CEventQueue.h"
#include "CGameScreen.h"
#include "CMessageBoxes.h"
#include "CRandom.h"
#include "CSkin.h"
#include "IGameScreenHost.h"
#include "IModeCommands.h"
#include "ScreenLists.h"

struct SDL_Window;
struct SDL_Renderer;

// The game screen of one skin without a visible window: SDL's offscreen video driver (set
// unless SDL_VIDEODRIVER names another) and the software renderer, a back buffer of the
// skin's size, and a program side whose answers the caller sets. Used by the trace tool's
// rendering mode, the screen tests and the frame benchmark. One at a time per process.
class CHeadlessScreen : public IGameScreenHost, public IModeCommands {
public:
    // programFolder holds Skins/; the skin is selected and loaded, the screen built.
    CHeadlessScreen(const std::string& programFolder, const std::string& skinName);
    ~CHeadlessScreen() override;
    CHeadlessScreen(const CHeadlessScreen&) = delete;
    CHeadlessScreen& operator=(const CHeadlessScreen&) = delete;

    // False (with Error()) when SDL or the display could not be made.
    bool Ok() const { return ok; }
    const std::string& Error() const { return error; }

    // One frame: the queued events to the screen, every element advanced, the back buffer
    // drawn (not presented).
    void Frame(double seconds);
    void DrainEvents() { queue.Drain(*screen); }
    // Clears and draws every visible element into the back buffer.
    void DrawBackBuffer();
    // The game's own frame: the queued events, every element advanced, the back buffer
    // drawn only where it changed (not presented).
    void FrameChanged(double seconds);
    bool SaveBmp(const std::string& path) { return device->SaveBmp(path); }

    // ---- IGameScreenHost / IModeCommands, answered from the fields below ----
    bool Alone() const override { return solo; }
    bool KeepsHighScores() const override { return solo; }
    bool LaunchStartsRounds() const override { return launchStartsRounds; }
    bool MusicOn() const override { return music; }
    int32_t TableCount() const override { return tableCount; }
    void SetTableCount(int32_t count) override { tableCount = count; }
    bool ScoreQualifies(int32_t score) override { return qualifyingScore >= 0 && score >= qualifyingScore; }
    void QuitGame() override { ++quitCalls; }
    void NetworkGameLost() override { ++lostCalls; }
    void ModeCommand(ModeCommandId command) override { modeCommands.push_back(command); }

    bool solo = true;  // alone, with high scores
    bool launchStartsRounds = true;
    bool music = false;
    int32_t tableCount = 1;
    int32_t qualifyingScore = -1;  // -1: no score qualifies
    int quitCalls = 0;
    int lostCalls = 0;
    std::vector<ModeCommandId> modeCommands;

    CSkin skin;
    CScreenLists lists;
    CMessageBoxes boxes;
    CRandom random;
    CEventQueue queue;
    std::unique_ptr<CDisplayDevice> device;
    std::unique_ptr<CGameScreen> screen;

private:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ok = false;
    bool sdlStarted = false;
    std::string error;
};
