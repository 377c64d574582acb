// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on SDL's offscreen display: start-up, the screen modes, keys behind
// dialogs, chat and quitting. A private settings folder per test.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "CComputerGameSession.h"
#include "CDialogHost.h"
#include "CommandLine.h"
#include "CGameApp.h"
#include "CJoinDialog.h"
#include "CSessionConnector.h"
#include "CStatusBar.h"
#include "CTableOverlay.h"
#include "CGameScreen.h"
#include "CInputLine.h"
#include "CMessageZone.h"
#include "GameEvents.h"
#include "IReplayControls.h"
#include "ReplayFormat.h"
#include "VirtualPad.h"

namespace {

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mivara-shell-XXXXXX";
        home = mkdtemp(pattern);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("MIVARA_NO_MESSAGE_BOX", "1", 1);
        options.programFolder = MIVARA_RUNTIME_DIR;
        options.changeDirectory = false;
        options.softwareRenderer = true;
        // A hosted game asks no router here: the test sends nothing beyond the machine.
        std::system(("mkdir -p '" + home + "/.config/mivara'").c_str());
        TempWrite(SettingsFile(), "PortMapping=0\n");
    }
    std::string SettingsFile() const { return home + "/.config/mivara/settings.ini"; }
    void TearDown() override {
        app.Shutdown();
        std::system(("rm -rf '" + home + "'").c_str());
    }

    // Runs the loop until `done` or `ms` have passed; true when done.
    // Pumps until `done` holds (20 s at most: a loaded machine under the sanitizers is slow).
    bool PumpUntil(const std::function<bool()>& done, int ms = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            if (!app.Pump()) return done();
        }
        return done();
    }
    void Pump(int ms) { PumpUntil([] { return false; }, ms); }
    static void TempWrite(const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    void Key(SDL_Keycode key, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        app.HandleEvent(e);
    }
    void Text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        app.HandleEvent(e);
    }
    void Click(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        app.HandleEvent(e);
        e.type = SDL_MOUSEBUTTONUP;
        app.HandleEvent(e);
    }
    // The main menu is open at start: Esc closes it.
    void CloseStartMenu() {
        ASSERT_TRUE(app.Start("", options));
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !app.DialogOpen(); }));
    }
    void StartSolo() {
        CloseStartMenu();
        app.ModeCommand(ModeCommandId::SOLO_GAME);
        ASSERT_TRUE(PumpUntil([&] { return app.Screen() && app.Screen()->KeysActive(); }));
    }

    std::string home;
    CGameApp::Options options;
    CGameApp app;
};

TEST_F(GameAppTest, StartsOnTheMainMenuAndSoloGamesReplaceEachOther) {
    ASSERT_TRUE(app.Start("", options));
    EXPECT_TRUE(app.DialogOpen());
    EXPECT_EQ(app.OpenDialogName(), "main-menu");
    EXPECT_FALSE(app.Flags().soloGame || app.Flags().serverRunning || app.Flags().inNetworkGame);

    app.ModeCommand(ModeCommandId::SOLO_GAME);
    EXPECT_TRUE(app.Flags().soloGame);
    EXPECT_TRUE(app.Flags().serverRunning);
    EXPECT_FALSE(app.Flags().inNetworkGame);
    EXPECT_TRUE(app.Engine().Playing());
    EXPECT_EQ(app.Engine().OwnTable(), 0);
    EXPECT_EQ(app.Settings().TableCount(), 1);

    // A second Single Player stops the first game and starts a fresh one.
    app.Engine().PlaceBlock(3, 14, 2);
    app.ModeCommand(ModeCommandId::SOLO_GAME);
    EXPECT_TRUE(app.Flags().soloGame);
    EXPECT_TRUE(app.Engine().Playing());
    EXPECT_EQ(app.Engine().CellColour(0, 3, 14), -1);

    app.ModeCommand(ModeCommandId::LEAVE_SESSION);
    EXPECT_FALSE(app.Flags().serverRunning || app.Flags().inNetworkGame);
}

TEST_F(GameAppTest, TheMenuPausesASoloGameAndHoldsItsKeys) {
    StartSolo();
    const int32_t column = app.Engine().PieceColumn();
    Key(SDLK_LEFT);
    Key(SDLK_LEFT, false);
    EXPECT_EQ(app.Engine().PieceColumn(), column - 1);

    Key(SDLK_ESCAPE);
    ASSERT_TRUE(app.DialogOpen());
    EXPECT_EQ(app.OpenDialogName(), "main-menu");
    const int32_t row = app.Engine().PieceRow();
    Key(SDLK_RIGHT);
    Key(SDLK_3);  // a cast at table 3 (the arrows and Space drive the menu itself)
    Pump(900);  // more than two fall periods
    EXPECT_EQ(app.Engine().PieceColumn(), column - 1);
    EXPECT_EQ(app.Engine().PieceRow(), row);

    // Closing the menu resumes the game.
    app.ModeCommand(ModeCommandId::RESUME);
    EXPECT_TRUE(PumpUntil([&] { return app.Engine().PieceRow() != row; }));
}

TEST_F(GameAppTest, ADialogOpenedFromTheMenuKeepsTheSoloGamePaused) {
    StartSolo();
    // A key down in one frame and up in a later one, as a finger would.
    const auto press = [&](SDL_Keycode key) {
        const uint64_t before = app.InputsFramed();
        Key(key);
        ASSERT_TRUE(PumpUntil([&] { return app.InputsFramed() > before; }));
        Key(key, false);
        ASSERT_TRUE(PumpUntil([&] { return app.InputsFramed() > before + 1; }));
    };
    press(SDLK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return app.OpenDialogName() == "main-menu"; }));
    Pump(500);  // the menu shows its focus
    for (int i = 0; i < 6; ++i) press(SDLK_DOWN);  // Resume ... Help
    press(SDLK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return app.OpenDialogName() == "help"; }));
    const int32_t row = app.Engine().PieceRow();
    Pump(900);  // more than two fall periods
    EXPECT_EQ(app.Engine().PieceRow(), row) << "the game fell on under the help";
}

TEST_F(GameAppTest, ASoloGamePausesWhenTheWindowLosesTheFocusOrIsMinimised) {
    StartSolo();
    for (Uint8 windowEvent : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        app.HandleEvent(e);
        ASSERT_EQ(app.OpenDialogName(), "main-menu");
        EXPECT_EQ(app.Screen()->Overlay()->BannerLines(), std::vector<std::string>{"Paused"});
        const int32_t row = app.Engine().PieceRow();
        Pump(800);
        EXPECT_EQ(app.Engine().PieceRow(), row);
        app.HandleEvent(e);  // again: the menu is up already, nothing more happens
        Key(SDLK_ESCAPE);
        Key(SDLK_ESCAPE, false);
        ASSERT_TRUE(PumpUntil([&] { return !app.DialogOpen(); }));
        EXPECT_FALSE(app.Screen()->Overlay()->BannerShown());
    }
}

TEST_F(GameAppTest, AgainstTheComputerTheBotsSitDownRoundsStartFromTheButtonAndTheMenuHoldsAll) {
    CloseStartMenu();
    app.Settings().SetInt(CSettings::COMPUTER_OPPONENTS, 3);
    app.Settings().SetInt(CSettings::COMPUTER_LEVEL, 3);  // spread: levels 3, 4 and 5
    app.Settings().SetInt(CSettings::COMPUTER_TOP_LEVEL, 5);
    app.ModeCommand(ModeCommandId::COMPUTER_GAME);
    EXPECT_FALSE(app.Flags().soloGame);  // no high scores
    EXPECT_TRUE(app.Flags().serverRunning);
    EXPECT_TRUE(app.Flags().inNetworkGame);
    EXPECT_EQ(app.Settings().TableCount(), 4);
    auto* game = dynamic_cast<CComputerGameSession*>(app.Session());
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->BotCount(), 3u);
    EXPECT_EQ(game->Bot(0).Name(), "Ada (bot 3)");
    EXPECT_EQ(game->Bot(1).Level(), 4);
    EXPECT_EQ(game->Bot(2).Name(), "Grace (bot 5)");
    // Everybody sits down, the person first; nothing starts before the button.
    ASSERT_TRUE(PumpUntil([&] { return game->BotEngine(2).OwnTable() == 3; }));
    EXPECT_EQ(app.Engine().OwnTable(), 0);
    EXPECT_FALSE(app.Engine().Playing());

    app.ScreenCommand(CGameApp::SCREEN_CHAT_INPUT);  // a line left open closes as the round starts
    ASSERT_TRUE(app.ChatActive());
    app.ScreenCommand(CGameApp::SCREEN_LAUNCH);
    ASSERT_TRUE(PumpUntil([&] { return app.Engine().Playing() && game->BotEngine(0).Playing(); },
                          10000));
    EXPECT_TRUE(PumpUntil([&] { return !app.ChatActive(); }));
    ASSERT_TRUE(PumpUntil([&] { return game->Bot(0).Stats().pieces > 0; }));

    // Esc: the menu holds every table, the bots' included; closing it lets them go on.
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(app.DialogOpen());
    Pump(100);
    const int pieces = game->Bot(0).Stats().pieces;
    const int32_t row = game->BotEngine(1).PieceRow(), ownRow = app.Engine().PieceRow();
    Pump(1500);
    EXPECT_EQ(game->Bot(0).Stats().pieces, pieces);
    EXPECT_EQ(game->BotEngine(1).PieceRow(), row);
    EXPECT_EQ(app.Engine().PieceRow(), ownRow);
    app.ModeCommand(ModeCommandId::RESUME);
    EXPECT_TRUE(PumpUntil([&] { return game->Bot(0).Stats().pieces > pieces; }));

    app.ModeCommand(ModeCommandId::LEAVE_SESSION);
    EXPECT_FALSE(app.Flags().serverRunning || app.Flags().inNetworkGame);
}

TEST_F(GameAppTest, TheFramedWindowScalesTheFrameAndRemembersItsSize) {
    CloseStartMenu();
    // A first start fills the screen; without stretching the frame keeps its own size.
    EXPECT_EQ(app.Display().Scaling(), FrameScaling::Fit);
    app.Settings().SetStretch(false);
    app.ModeCommand(ModeCommandId::DISPLAY);
    EXPECT_EQ(app.Display().Scaling(), FrameScaling::Centre);
    app.Settings().SetInt(CSettings::WINDOW_FRAME, 1);
    app.Settings().SetInt(CSettings::WHOLE_SCALE, 1);
    app.ModeCommand(ModeCommandId::DISPLAY);
    EXPECT_EQ(app.Display().Scaling(), FrameScaling::WholeNumber);
    SDL_SetWindowSize(app.Window(), 1000, 700);
    app.QuitGame();
    EXPECT_EQ(app.Settings().GetInt(CSettings::WINDOW_WIDTH, 0), 1000);
    EXPECT_EQ(app.Settings().GetInt(CSettings::WINDOW_HEIGHT, 0), 700);
}

TEST_F(GameAppTest, ALinkFromOutsideAsksFirstThenOpensTheJoinDialogOnce) {
    // Nothing is searched or joined until the player agrees: No leaves for the main menu.
    ASSERT_TRUE(app.Start("127.0.0.1:24690", options));
    EXPECT_EQ(app.OpenDialogName(), "");
    ASSERT_TRUE(PumpUntil([&] { return !app.MessageBoxText().empty(); }));
    EXPECT_EQ(app.MessageBoxText(), LinkQuestion("127.0.0.1:24690", false));
    EXPECT_EQ(app.Session(), nullptr);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return app.OpenDialogName() == "main-menu"; }));
    EXPECT_EQ(app.JoinAddress(), "");
    EXPECT_EQ(app.Session(), nullptr);
}

TEST_F(GameAppTest, AJoinAddressAgreedToOpensTheJoinDialogOnce) {
    ASSERT_TRUE(app.Start("127.0.0.1", options));
    Pump(100);
    Key(SDLK_RETURN);  // Yes
    ASSERT_TRUE(PumpUntil([&] { return app.OpenDialogName() == "join"; }));
    EXPECT_EQ(app.JoinAddress(), "");
    EXPECT_FALSE(app.Flags().inNetworkGame);
}

TEST_F(GameAppTest, TheJoinDialogProposesTheAddressJoinedLast) {
    CloseStartMenu();
    app.Settings().SetString(CJoinDialog::ADDRESS_SETTING, "192.168.1.20");
    app.ModeCommand(ModeCommandId::JOIN);
    ASSERT_TRUE(PumpUntil([&] { return app.OpenDialogName() == "join"; }));
    ASSERT_NE(app.Session(), nullptr);
    ASSERT_NE(app.Session()->Connector(), nullptr);
    EXPECT_EQ(app.Session()->Connector()->AddressText(), "192.168.1.20");
}

TEST_F(GameAppTest, HostingJoinsItsOwnGameAndDisconnectingEndsIt) {
    CloseStartMenu();
    app.Settings().SetTableCount(2);
    app.Settings().SetSessionName("shell test");
    app.Settings().SetPlayerName("host");
    app.ModeCommand(ModeCommandId::HOST);
    if (!app.Flags().serverRunning) {
        // The game port is taken on this machine: the player is told, nothing is left half set.
        EXPECT_FALSE(app.Flags().inNetworkGame);
        EXPECT_TRUE(app.DialogOpen());
        GTEST_SKIP() << "port 24680 in use";
    }
    EXPECT_TRUE(app.Flags().inNetworkGame);
    EXPECT_FALSE(app.Flags().soloGame);
    ASSERT_TRUE(PumpUntil([&] { return app.Server().PlayerCount() == 1; }));
    EXPECT_EQ(app.Screen()->Elements().LaunchButton() ? app.Screen()->Elements().LaunchButton()->State()
                                           : CButtonElement::NORMAL,
              CButtonElement::NORMAL);

    // The chat line opens only in a network game; a click outside every button closes it.
    app.ScreenCommand(CGameApp::SCREEN_CHAT_INPUT);
    EXPECT_TRUE(app.ChatActive());
    Text("b");  // typed into the line, not minimising the window
    EXPECT_FALSE(SDL_GetWindowFlags(app.Window()) & SDL_WINDOW_MINIMIZED);
    if (CInputLine* line = app.Screen()->Elements().ChatLine()) {
        EXPECT_EQ(line->FullText(), "b");
    }
    Click(1, 1);
    EXPECT_FALSE(app.ChatActive());

    // Ctrl+A then Backspace empties the line; Enter sends it and closes it, so that what
    // is pressed next plays instead of typing.
    app.ScreenCommand(CGameApp::SCREEN_CHAT_INPUT);
    SDL_Event ctrlA{};
    ctrlA.type = SDL_KEYDOWN;
    ctrlA.key.keysym.sym = SDLK_a;
    ctrlA.key.keysym.mod = KMOD_LCTRL;
    app.HandleEvent(ctrlA);
    Key(SDLK_BACKSPACE);
    Text("hi");
    if (CInputLine* line = app.Screen()->Elements().ChatLine()) {
        EXPECT_EQ(line->FullText(), "hi");
    }
    Key(SDLK_RETURN);
    EXPECT_FALSE(app.ChatActive());
    Text("3");
    if (CInputLine* line = app.Screen()->Elements().ChatLine()) {
        EXPECT_EQ(line->FullText(), " ");
    }

    app.ModeCommand(ModeCommandId::LEAVE_SESSION);
    EXPECT_FALSE(app.Flags().serverRunning || app.Flags().inNetworkGame);
    if (CButtonElement* launch = app.Screen()->Elements().LaunchButton()) {
        EXPECT_EQ(launch->State(), CButtonElement::DISABLED);
    }
}

TEST_F(GameAppTest, TheSoundTakesThePlayersLevelsAtStartAndWhenOptionsChangeThem) {
    {
        CSettings before(home + "/.config/mivara/settings.ini");
        before.SetInt("EffectsVolume", 40);
        before.SetInt("Effects", 0);
    }
    ASSERT_TRUE(app.Start("", options));
    EXPECT_EQ(app.Sound().Levels(), (SoundLevels{100, 40, false}));
    app.Settings().SetInt("MusicVolume", 10);
    app.Settings().SetInt("Effects", 1);
    app.ModeCommand(ModeCommandId::SOUND_LEVELS);
    EXPECT_EQ(app.Sound().Levels(), (SoundLevels{10, 40, true}));
}

TEST_F(GameAppTest, ARemappedKeyPlaysAndTheOldOneNoLonger) {
    {
        CSettings before(home + "/.config/mivara/settings.ini");
        before.SetString("KeyLeft", "J");
        before.SetString("KeyFastDrop", "S");
    }
    StartSolo();
    CGameEngine& engine = app.Engine();
    const int32_t column = engine.PieceColumn();
    Key(SDLK_LEFT);  // no longer a key of the game
    Key(SDLK_LEFT, false);
    EXPECT_EQ(engine.PieceColumn(), column);
    Key(SDLK_j);
    Key(SDLK_j, false);
    EXPECT_EQ(engine.PieceColumn(), column - 1);
    Key(SDLK_s);
    EXPECT_EQ(engine.FallPeriod(), engine.FastPeriod());
    Key(SDLK_s, false);
    EXPECT_EQ(engine.FallPeriod(), engine.NormalPeriod());
}

// The engine ends a fast drop when the piece lands; the key must still end it for the engine
// when let go, or the next press would not drop fast. A key held before the piece comes
// drops it fast as it comes.
TEST_F(GameAppTest, TheFastDropKeyWorksAcrossLandingsAndBeforeThePiece) {
    CloseStartMenu();
    Key(SDLK_DOWN);  // no game yet
    app.ModeCommand(ModeCommandId::SOLO_GAME);
    ASSERT_TRUE(PumpUntil([&] { return app.Screen()->KeysActive(); }));
    CGameEngine& engine = app.Engine();
    ASSERT_TRUE(PumpUntil([&] { return engine.FallPeriod() == engine.FastPeriod(); }));

    const auto landed = [&] {
        for (int column = 0; column < TABLE_COLUMNS; ++column)
            if (engine.CellColour(engine.OwnTable(), column, TABLE_ROWS - 1) >= 0)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(landed, 10000));
    Key(SDLK_DOWN, false);
    EXPECT_EQ(engine.FallPeriod(), engine.NormalPeriod());
    Key(SDLK_DOWN);
    EXPECT_EQ(engine.FallPeriod(), engine.FastPeriod());
    Key(SDLK_DOWN, false);
}

TEST_F(GameAppTest, HeldLeftRepeatsAtThePlayersPaceNotTheDesktops) {
    {
        CSettings before(home + "/.config/mivara/settings.ini");
        before.SetInt("KeyRepeatDelay", 150);
        before.SetInt("KeyRepeatRate", 20);
    }
    StartSolo();
    CGameEngine& engine = app.Engine();
    for (int i = 0; i < 3; ++i) app.Engine().KeyAction(PlayerAction::RIGHT, 0, 0);  // room
    const int32_t column = engine.PieceColumn();
    const auto pressed = std::chrono::steady_clock::now();
    Key(SDLK_LEFT);
    EXPECT_EQ(engine.PieceColumn(), column - 1);
    SDL_Event repeat{};  // the desktop's repeats are not ours
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.sym = SDLK_LEFT;
    repeat.key.repeat = 1;
    app.HandleEvent(repeat);
    app.HandleEvent(repeat);
    EXPECT_EQ(engine.PieceColumn(), column - 1);
    // after the delay one more step, then a step every 50 ms
    ASSERT_TRUE(PumpUntil([&] { return engine.PieceColumn() <= column - 3; }));
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(195));
    Key(SDLK_LEFT, false);
    const int32_t released = engine.PieceColumn();
    Pump(200);
    EXPECT_EQ(engine.PieceColumn(), released);
}

// Everything a pad does in a game and in the menu, with the pad plugged in mid-game and
// pulled out while it holds the fast drop.
TEST_F(GameAppTest, AGamepadPlugsInPlaysDrivesTheMenuAndLetsGoWhenPulled) {
    StartSolo();
    ASSERT_NE(app.Pads(), nullptr);
    CVirtualPad pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    ASSERT_TRUE(PumpUntil([&] { return app.Pads()->Count() == 1; }));
    CGameEngine& engine = app.Engine();

    const int32_t column = engine.PieceColumn();
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    ASSERT_TRUE(PumpUntil([&] { return engine.PieceColumn() == column - 1; }));
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32000);
    ASSERT_TRUE(PumpUntil([&] { return engine.PieceColumn() == column; }));
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);

    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    ASSERT_TRUE(PumpUntil([&] { return engine.FallPeriod() == engine.FastPeriod(); }));
    pad.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return app.Pads()->Count() == 0; }));
    EXPECT_EQ(engine.FallPeriod(), engine.NormalPeriod());

    // plugged in again: Start opens the menu, the d-pad and A open Options (the fourth
    // item, under Resume over the game), B goes back to the menu and from there to the game, which goes on
    ASSERT_TRUE(pad.Plug());
    ASSERT_TRUE(PumpUntil([&] { return app.Pads()->Count() == 1; }));
    // Down in one frame and up in a later one, as a thumb would, at any speed.
    const auto press = [&](SDL_GameControllerButton button) {
        const uint64_t before = app.InputsFramed();
        pad.Button(button, true);
        ASSERT_TRUE(PumpUntil([&] { return app.InputsFramed() > before; }));
        pad.Button(button, false);
        ASSERT_TRUE(PumpUntil([&] { return app.InputsFramed() > before + 1; }));
    };
    const auto showing = [&](const char* name) {
        return PumpUntil([&] { return app.OpenDialogName() == name; });
    };
    press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(showing("main-menu"));
    Pump(500);  // the menu shows its focus
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(showing("options"));
    press(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(showing("main-menu"));
    press(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(PumpUntil([&] { return !app.DialogOpen(); }));
    EXPECT_TRUE(engine.Playing());
}

TEST_F(GameAppTest, AReplayPlaysOnTheGameScreenAndItsKeysSteerIt) {
    ReplayFile round;
    auto event = [&](uint32_t ms, GameEventType type, int32_t a1 = 0, int32_t a2 = 0,
                     int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0) {
        ReplayRecord r;
        r.timeMs = ms;
        r.event = MakeGameEvent(Code(type), a1, a2, a3, a4, a5);
        round.records.push_back(r);
    };
    event(0, GameEventType::TABLE_COUNT, 2);
    event(0, GameEventType::OWN_TABLE, -1, 1, 2);
    event(0, GameEventType::SEAT_TAKEN, 0, 5);
    event(0, GameEventType::SEAT_TAKEN, 1, 6);
    event(0, GameEventType::GAME_START);
    event(300, GameEventType::BLOCK_ADDED, 3, 14, 2, 1, 7);
    // A crafted file: the window's own quit and a lost link are not a round's to show.
    event(400, GameEventType::QUIT);
    event(400, GameEventType::CONNECTION_OVER);
    event(60000, GameEventType::COMBO, 2);
    const std::string file = home + "/round.mivreplay";
    TempWrite(file, EncodeReplay(round));
    options.replayFile = file;
    ASSERT_TRUE(app.Start("", options));
    EXPECT_FALSE(app.DialogOpen());
    ASSERT_TRUE(app.Session() && app.Session()->Replay());
    ASSERT_TRUE(PumpUntil([&] { return app.Screen()->OwnTableDisplay() == 1; }));
    EXPECT_FALSE(app.Flags().soloGame || app.Flags().inNetworkGame || app.Flags().serverRunning);
    Key(SDLK_SPACE);
    EXPECT_NE(app.Session()->Replay()->StatusLine().find("(paused)"), std::string::npos);
    Key(SDLK_TAB);  // the other table's point of view: it takes our place
    ASSERT_TRUE(PumpUntil([&] { return app.Screen()->OwnTableDisplay() == 0; }));
    Key(SDLK_n);  // on to the combo
    EXPECT_NE(app.Session()->Replay()->StatusLine().find("0:59 / 1:00"), std::string::npos);
    // Past the crafted events: still running, the replay still on; its status stays on the
    // screen's own line whatever the chat says.
    for (int i = 0; i < 5; ++i) app.Pump();
    EXPECT_TRUE(app.Running());
    ASSERT_TRUE(app.Session() && app.Session()->Replay());
    EXPECT_EQ(app.Screen()->StatusBar()->Text(), app.Session()->Replay()->StatusLine());
    for (const std::string& line : {std::string("Connexion Lost"), app.Session()->Replay()->StatusLine()})
        for (const auto& shown : app.Screen()->Elements().ChatZone()->Lines()) EXPECT_NE(shown.text, line);
    Key(SDLK_ESCAPE);
    EXPECT_EQ(app.OpenDialogName(), "main-menu");
}

TEST_F(GameAppTest, AFileThatIsNoReplaySaysSoAndTheMainMenuOpens) {
    TempWrite(home + "/broken.mivreplay", "MIVARPLY");
    options.replayFile = home + "/broken.mivreplay";
    ASSERT_TRUE(app.Start("", options));
    EXPECT_EQ(app.OpenDialogName(), "main-menu");
    EXPECT_EQ(app.Boxes().Count(), 1u);
}

TEST_F(GameAppTest, NoChatLineOutsideANetworkGame) {
    StartSolo();
    app.ScreenCommand(CGameApp::SCREEN_CHAT_INPUT);
    EXPECT_FALSE(app.ChatActive());
}

TEST_F(GameAppTest, ClosingTheWindowQuitsInOrder) {
    StartSolo();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    const auto before = std::chrono::steady_clock::now();
    app.HandleEvent(e);
    app.ModeCommand(ModeCommandId::QUIT);  // the menu's Exit as well: one quit
    EXPECT_TRUE(PumpUntil([&] { return !app.Running(); }));
    // The quit waits its second once, not once per request.
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::milliseconds(1900));
    EXPECT_FALSE(app.Flags().serverRunning || app.Flags().inNetworkGame);
    EXPECT_TRUE(app.Lists().drawList.Empty());
}

// ReplaysKept 0: the player keeps no replays, so no round is recorded; a count that means
// nothing is the default. A round left half way is kept as it stands when recorded at all.
struct KeptCase {
    const char* name;
    const char* setting;
    size_t files;  // left after one round
};
class ReplaysKeptTest : public GameAppTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(ReplaysKeptTest, ARoundLeftHalfWayIsRecordedOnlyWhenReplaysAreKept) {
    TempWrite(SettingsFile(), std::string("PortMapping=0\nReplaysKept=") + GetParam().setting +
                                  "\nReplayMinSeconds=0\nComputerOpponents=1\n");
    CloseStartMenu();
    app.ModeCommand(ModeCommandId::COMPUTER_GAME);
    auto* game = dynamic_cast<CComputerGameSession*>(app.Session());
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return game->BotEngine(0).OwnTable() == 1; }));
    app.ScreenCommand(CGameApp::SCREEN_LAUNCH);
    ASSERT_TRUE(PumpUntil([&] { return app.Engine().Playing(); }));
    app.ModeCommand(ModeCommandId::LEAVE_SESSION);
    app.Shutdown();  // writes what is queued
    size_t files = 0;
    if (DIR* dir = opendir((home + "/.local/share/mivara/replays").c_str())) {
        while (dirent* e = readdir(dir)) files += e->d_name[0] != '.';
        closedir(dir);
    }
    EXPECT_EQ(files, GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Counts, ReplaysKeptTest,
                         ::testing::Values(KeptCase{"Zero", "0", 0}, KeptCase{"Negative", "-1", 1},
                                           KeptCase{"Unreadable", "lots", 1}, KeptCase{"Three", "3", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
