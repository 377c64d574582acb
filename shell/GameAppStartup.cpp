// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the main loop and its frames, quitting and the deletions.
#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>

#include "CDataFolders.h"
#include "CGameApp.h"
#include "CGameScreen.h"
#include "CMessageZone.h"
#include "CReplayLibrary.h"
#include "CReplayRecorder.h"
#include "CTableOverlay.h"
#include "CTestProbe.h"
#include "CUrlSchemeRegistration.h"
#include "DialogStyle.h"
#include "FontLibrary.h"
#include "CommandLine.h"
#include "InputMapping.h"
#include "SpellCatalogue.h"

namespace {

// SDL falls back to its invisible drivers when no display answers; those are only for
// whoever asks for them by name (tests, the trace tool), never a player's run.
bool HasRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && strcasecmp(asked, driver) == 0;
}

std::string FolderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

uint32_t Seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace

std::string CGameApp::MessageBoxText() const {
    return gameWindow.Dialogs() ? gameWindow.Dialogs()->MessageText() : std::string();
}

CGameApp::CGameApp() = default;

void CGameApp::ModeCommand(ModeCommandId command) {
    if (!running) return;
    gameWindow.Frames().Touch();  // a dialog opens or closes, the screen changes
    // What the engine raised before this command reaches the screen first, as it would
    // have had the events been handed over one by one.
    screens.Drain(true);
    modes.Run(command);
}

void CGameApp::OutOfRound() { modes.OfferRetry(); }

void CGameApp::SendWindowMessage(uint32_t message, int32_t wparam, int32_t) {
    if (message == WM_SCREEN_COMMAND) input.ScreenCommand(wparam);
    else if (message == WM_MODE_COMMAND)
        ModeCommand(static_cast<ModeCommandId>(wparam));
}

CGameApp::~CGameApp() { Shutdown(); }

int CGameApp::Run(int argc, char** argv, const Options& opts) {
    modes.SetJoinWatch(JoinLinkWatches(argc, argv));
    if (!Start(JoinAddressFromArguments(argc, argv), opts)) {
        Shutdown();
        return 1;
    }
    while (Pump()) {
    }
    Shutdown();
    return 0;
}

bool CGameApp::Start(const std::string& address, const Options& opts) {
    options = opts;
    const std::string ownFolder = FolderOf(CProcessLauncher::ThisProgram());
    programFolder = options.programFolder.empty() ? CDataFolders::GameData(ownFolder)
                                                  : options.programFolder;
    // Skins/, media/ and help/ are found from the data folder: beside the program in the
    // build tree, in share/mivara when installed.
    if (options.changeDirectory && chdir(programFolder.c_str()) != 0)
        std::perror("mivara: program folder");
    modes.SetJoinAddress(address);

    // Files and a helper program of the desktop's: beside the start, not before the window.
    if (registration.joinable()) registration.join();
    registration = std::thread([fromBuildTree = CDataFolders::BesideProgram(ownFolder)] {
        CUrlSchemeRegistration::RegisterThisProgram(fromBuildTree);
    });
    settings = std::make_unique<CSettings>();
    settings->Load();
    // A save that fails, or a file that could not be read, is told in a box over the game.
    settings->SetNoticeSink([this](const std::string& text) {
        boxes.Post(SETTINGS_CAPTION, text, CMessageBoxes::WARNING_BOX);
    });

    // fontconfig's caches are read for the skin's texts and for the dialogs meanwhile.
    fonts::WarmUp();
    PrefetchDialogFonts();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "mivara: no display could be opened: %s\n", SDL_GetError());
        return false;
    }
    if (!HasRealDisplay()) {
        std::fputs("mivara: no display found: start Mivara from a desktop session (X11 or "
                   "Wayland), or set DISPLAY or WAYLAND_DISPLAY\n",
                   stderr);
        return false;
    }
    controls.Load(*settings);  // after SDL: the digit row's keys come from the keyboard's layout
    controls.OpenPads();
    gameWindow.ReadDesktop();
    // The sound device opens and the effects load while the window and the skin are made.
    soundOpening.Begin(programFolder + "/media", random, SoundLevels::Read(*settings));
    skin = std::make_unique<CSkin>(programFolder, CDataFolders::UserSkins());
    std::string refusal;
    const std::string chosen =
        skin->SelectPlayableSkin(settings->SkinName(), gameWindow.DesktopWidth(), gameWindow.DesktopHeight(), refusal);
    if (chosen != settings->SkinName()) settings->SetSkinName(chosen);  // this run only
    if (!refusal.empty()) boxes.Post(SKIN_CAPTION, refusal, CMessageBoxes::WARNING_BOX);
    if (skin->general.screenx > 0 && skin->general.screeny > 0) {
        gameWindow.SetScreenSize(skin->general.screenx, skin->general.screeny);
    }

    random.Seed(Seconds() * 10u);

    lists.window = this;
    if (!gameWindow.Open(*settings, programFolder, options.softwareRenderer)) return false;

    timers = std::make_unique<CTimerService>();
    // The sound player comes before any session: their engines keep it as their sound sink.
    sound = soundOpening.Take();
    game.MakeRecorder();

    CEventQueue::Limits queueLimits;
    queueLimits.maxPending = static_cast<size_t>(std::max(
        1, settings->GetInt(CSettings::EVENTS_WAITING, static_cast<int32_t>(queueLimits.maxPending))));
    queueLimits.maxPerDrain = static_cast<size_t>(std::max(
        1, settings->GetInt(CSettings::EVENTS_PER_FRAME, static_cast<int32_t>(queueLimits.maxPerDrain))));
    eventQueue.SetLimits(queueLimits);
    screens.Make(*skin);
    // The window thread sleeps until the next frame is due or something happens: a record
    // from the engine's threads is something.
    eventQueue.SetWakeUp([] {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    });
    eventQueue.SetEnabled(true);

    const uint32_t t1 = Seconds(), t2 = Seconds();
    random.Seed(t1 * t2 * 100u);

    running = true;
    started = true;
    gameWindow.Show();
    gameWindow.RunFrame();
    // The music's module is read and loaded after the first frame, beside the next ones.
    if (settings->Music())
        musicLoading = std::thread([player = sound.get()] { player->Play(ISoundSink::START_MUSIC, 0); });
    if (options.replayFile.empty() || !WatchReplay(options.replayFile)) {
        if (modes.JoinAddress().empty()) ModeCommand(ModeCommandId::MAIN_MENU);
        else modes.AskBeforeJoining();
    }
    gameWindow.ResetPace();
    if (probe)
        probe->AfterPass(*this);
    return true;
}

bool CGameApp::Pump() {
    if (!running) return false;
    SDL_Event event;
    while (running && SDL_PollEvent(&event)) HandleEvent(event);
    if (running) controls.RepeatHeld();
    if (running && Session()) Session()->Advance(SDL_GetTicks64());
    if (running) ShowReplayStatus();
    if (running && game.Recorder()) game.Recorder()->FinishIfEnded();
    if (running) screens.Drain();
    if (running && probe)
        probe->BeforeFrame(*this);
    if (running) gameWindow.RunFrame();
    if (running) modes.FollowLinkIfAgreed();
    if (running && probe)
        probe->AfterPass(*this);
    return running;
}

void CGameApp::PostLocalEvent(GameEventType type) {
    // The window's close request and the menu's Exit may both ask: one quit is enough.
    if (type == GameEventType::QUIT) {
        if (quitPosted) return;
        quitPosted = true;
    }
    eventQueue.PostLocal(MakeGameEvent(Code(type)));
}

void CGameApp::QuitGame() {
    if (quitting) return;
    quitting = true;
    gameWindow.RememberSize();
    eventQueue.SetEnabled(false);
    screens.SetGameRunning(false);
    gameWindow.StopFrames();
    // The game ends without the leave wait: the quit has had its second already.
    game.End();
    game.WaitForLeft();
    screens.ClearRoster();
    screens.ClearBlockSprites();
    screens.Release();
    running = false;
    if (probe)
        probe->AfterPass(*this);
}

void CGameApp::Shutdown() {
    if (started && !quitting) QuitGame();
    // The sessions go first: their engines' timers and sends reach the sound player.
    game.End();
    game.Close();
    if (musicLoading.joinable()) musicLoading.join();
    sound.reset();
    screens.Drop();
    timers.reset();
    eventQueue.SetWakeUp(nullptr);  // nothing raises any more
    screens.Release();
    gameWindow.CloseDisplay();
    settings.reset();
    skin.reset();
    controls.ClosePads();
    gameWindow.Close();
    if (registration.joinable()) registration.join();
    soundOpening.Take();  // start-up ended before it was taken
    if (started) SDL_Quit();
    started = false;
}
