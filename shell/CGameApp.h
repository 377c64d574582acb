#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CButtonElement.h"
#include "CCurrentGame.h"
#include "CEventQueue.h"
#include "CGameEngine.h"
#include "CGameServer.h"
#include "CGameWindow.h"
#include "CMessageBoxes.h"
#include "CModeCommands.h"
#include "COnlineGames.h"
#include "CPlayerControls.h"
#include "CRandom.h"
#include "CSessionConnector.h"
#include "CSettings.h"
#include "CShellFlags.h"
#include "CSkin.h"
#include "CScreenHolder.h"
#include "CSkinElements.h"
#include "CWindowInput.h"
#include "CSoundOpening.h"
#include "CSoundPlayer.h"
#include "CTimerService.h"
#include "IGameScreenHost.h"
#include "IModeCommands.h"
#include "ISession.h"
#include "ScreenLists.h"
#include "SdlHandles.h"
#include "SessionServices.h"

class CGameScreen;
class CTestProbe;
class CReplayLibrary;
class CReplayRecorder;

// The program: owns every process-wide object, runs the window thread's loop and turns
// window input and mode commands into what the game does. One per process. The game being
// played is one session object (ISession), the only owner of its engine, server and links;
// the program holds no state about it besides that object.
//
// Everything here runs on the window thread. The engine's timers and the network reach the
// screen only through the event queue, which the loop drains before each frame; the
// dialogs are drawn over the game screen by the dialog host, on this thread too.
class CGameApp final : public IModeCommands, public IWindowMessageSink, public IGameScreenHost {
public:
    // Messages the skin's buttons send (a button's message number).
    static constexpr uint32_t WM_SCREEN_COMMAND = CSkinElements::WM_SCREEN_COMMAND;
    static constexpr uint32_t WM_MODE_COMMAND = 0x8006;

    // Screen commands (the skin's buttons).
    static constexpr int SCREEN_FULL_SCREEN = CSkinElements::COMMAND_FULL_SCREEN;
    static constexpr int SCREEN_CHAT_OLDER = CSkinElements::COMMAND_CHAT_OLDER;
    static constexpr int SCREEN_CHAT_NEWER = CSkinElements::COMMAND_CHAT_NEWER;
    static constexpr int SCREEN_PLAYERS_OLDER = CSkinElements::COMMAND_PLAYERS_OLDER;
    static constexpr int SCREEN_PLAYERS_NEWER = CSkinElements::COMMAND_PLAYERS_NEWER;
    static constexpr int SCREEN_LAUNCH = CSkinElements::COMMAND_LAUNCH;
    static constexpr int SCREEN_CHAT_INPUT = CSkinElements::COMMAND_CHAT_INPUT;

    // Used when the stored skin is missing, has no size or does not fit the desktop.
    static constexpr const char* FALLBACK_SKIN = "Mivara 800-600";

    static constexpr const char* SETTINGS_CAPTION = "Mivara";  // a save that failed
    static constexpr const char* SKIN_CAPTION = "Mivara";      // a skin that cannot be used
    static constexpr const char* NETWORK_CAPTION = "Mivara";
    static constexpr const char* HOST_FAILED = "Failed initializing IDirectPlay8Peer. The sample will now quit.";
    static constexpr const char* CONNECT_FAILED = "Mutliplayer connect failed. The sample will now quit.";

    struct Options {
        std::string programFolder;  // empty: the folder of the running program file
        bool changeDirectory = true;  // make programFolder the working directory
        bool softwareRenderer = true;  // false: the GPU's renderer when there is one
        std::string replayFile;     // a replay to watch at once instead of the main menu
    };

    CGameApp();
    ~CGameApp() override;
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // Test hooks (scripts that drive the program); not owned, nullptr for none. Before Start.
    void AttachProbe(CTestProbe* p) { probe = p; }

    // The whole program: start-up, the loop until quitting, the deletions. Exit status.
    int Run(int argc, char** argv, const Options& options);

    // Start-up up to and including the first mode command. False when the program must end
    // (no window, no display).
    bool Start(const std::string& joinAddress, const Options& options);
    // One pass of the loop: pending window events first, then the queued game events, then
    // one paced frame (or the idle sleep). False once the program has quit.
    bool Pump();
    // Deletes the objects in the game's order (idempotent).
    void Shutdown();

    void ModeCommand(ModeCommandId command) override;
    void SendWindowMessage(uint32_t message, int32_t wparam, int32_t lparam) override;
    void ScreenCommand(int command) { input.ScreenCommand(command); }
    void MouseWheel(int steps) { input.MouseWheel(steps); }
    void HandleEvent(const SDL_Event& event) { input.HandleEvent(event); }
    void LeaveSession();
    // The orderly way out (game event 30 after its delay).
    void QuitGame() override;
    void NetworkGameLost() override;
    void RoundStarted() override { input.CloseChat(); }
    void OutOfRound() override;
    // Dialogs are never shown over the full-screen display.
    void EnsureWindowed() { input.EnsureWindowed(); }

    // IGameScreenHost: what the game screen reads of the program.
    bool Alone() const override { return Session() && Session()->Alone(); }
    bool KeepsHighScores() const override { return Session() && Session()->KeepsHighScores(); }
    bool LaunchStartsRounds() const override { return Session() && Session()->LaunchStartsRounds(); }
    bool MusicOn() const override;
    int32_t TableCount() const override;
    void SetTableCount(int32_t count) override;
    bool ScoreQualifies(int32_t score) override;

    // The window side's own game event (window close, Exit): always delivered.
    void PostLocalEvent(GameEventType type);

    // For tests and the state report.
    CShellFlags Flags() const;
    bool Running() const { return running; }
    bool Windowed() const { return gameWindow.Windowed(); }
    bool ChatActive() const { return input.ChatActive(); }
    bool DialogOpen() const { return gameWindow.Dialogs() && gameWindow.Dialogs()->WantsInput(); }
    // Input events (keys, text, pointer, buttons, pads) that a built frame has taken in:
    // a script that drives the program waits on it to know its input was seen.
    uint64_t InputsFramed() const { return gameWindow.InputsFramed(); }
    // The current session's engine and server; only while a game has them.
    CGameEngine& Engine() { return *Session()->Engine(); }
    CGameServer& Server() { return *Session()->Server(); }
    ISession* Session() const { return game.Session(); }
    CSettings& Settings() { return *settings; }
    CSoundPlayer& Sound() { return *sound; }
    const CKeyBindings& Keys() const { return controls.Keys(); }
    CGamepads* Pads() { return controls.Pads(); }
    // The current session's engine; nullptr when idle or while it has none.
    CGameEngine* SessionEngine() const { return game.Engine(); }
    CScreenLists& Lists() { return lists; }
    CDisplayDevice& Display() { return *gameWindow.Device(); }
    CDialogHost& Dialogs() { return *gameWindow.Dialogs(); }
    // The message box shown now ("" when none is, or once the dialogs are gone).
    std::string MessageBoxText() const;
    CMessageBoxes& Boxes() { return boxes; }
    const std::string& JoinAddress() const { return modes.JoinAddress(); }
    // The dialog opened last ("main-menu", "join", ...), while one is open.
    std::string OpenDialogName() const { return DialogOpen() ? modes.OpenDialogName() : std::string(); }
    CGameScreen* Screen() const { return screens.Get(); }
    SDL_Window* Window() const { return gameWindow.Get(); }
    SDL_Point MapWindowPoint(int x, int y) const { return gameWindow.MapPoint(x, y); }

    // What the mode commands work with.
    const std::string& ProgramFolder() const { return programFolder; }
    const CSkin& Skin() const { return *skin; }
    CRandom& Random() { return random; }
    CPlayerControls& Controls() { return controls; }
    CGameWindow& GameWindow() { return gameWindow; }
    CCurrentGame& Game() { return game; }
    CTimerService& Timers() { return *timers; }
    CEventQueue& Events() { return eventQueue; }
    bool WithOthers() const { return Session() && Session()->WithOthers(); }
    // Plays a replay file on the game screen; false (the player told why) when it cannot.
    bool WatchReplay(const std::string& path);
    CScreenHolder& ScreenHolder() { return screens; }
    CWindowInput& Input() { return input; }
    // A replay's keys while one plays; false when none does.
    bool ReplayKey(SDL_Keycode sym);

private:
    // What a replay shows when it starts: the keys that steer it.
    static constexpr const char* REPLAY_KEYS_HELP =
        "Replay: Space pause, Left/Right 5 s, Up/Down speed, N next combo or spell, Tab view";
    // The replay's clock and view along the bottom of the screen, while one plays.
    void ShowReplayStatus();

    Options options;
    std::string programFolder;

    // Process-wide objects, in the order they are made.
    std::unique_ptr<CSettings> settings;
    std::unique_ptr<CSkin> skin;
    CScreenLists lists;
    CMessageBoxes boxes;
    CGameWindow gameWindow{*this};
    CRandom random;
    CEventQueue eventQueue;
    CScreenHolder screens{*this};
    std::unique_ptr<CTimerService> timers;
    std::unique_ptr<CSoundPlayer> sound;
    CTestProbe* probe = nullptr;
    // The game being played and those being left.
    CCurrentGame game{*this};

    std::thread registration;  // of the mivara:// handler, done beside the start-up
    std::thread musicLoading;  // the first piece, after the first frame
    CSoundOpening soundOpening;  // the sound player made beside the start-up
    bool running = false;
    bool started = false;
    CPlayerControls controls{*this};
    CModeCommands modes{*this};
    CWindowInput input{*this};
    bool quitting = false;
    bool quitPosted = false;
};
