// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the main loop and its frames, quitting and the deletions.
#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>

#include "BmpFiles.h"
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
#include "WindowPlacement.h"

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

// A link came from outside (a web page, another program): nothing is sent to its host until
// the player has read where it leads and agreed.
void CGameApp::AskBeforeFollowingLink() {
    // Answered inside the dialogs' frame: what follows waits for the frame's end.
    dialogs->ShowMessage({NETWORK_CAPTION, LinkQuestion(joinAddress, joinWatch), BoxButtons::YesNo, false,
                          [this](BoxAnswer answer) { linkAnswer = answer; }});
}

std::string CGameApp::MessageBoxText() const { return dialogs ? dialogs->MessageText() : std::string(); }

void CGameApp::FollowLinkIfAgreed() {
    if (!linkAnswer) return;
    const bool agreed = *linkAnswer == BoxAnswer::Yes;
    linkAnswer.reset();
    if (agreed) {
        ModeCommand(ModeCommandId::JOIN);
        return;
    }
    joinAddress.clear();
    joinWatch = false;
    ModeCommand(ModeCommandId::MAIN_MENU);
}

CGameApp::CGameApp() = default;

CGameApp::~CGameApp() { Shutdown(); }

int CGameApp::Run(int argc, char** argv, const Options& opts) {
    joinWatch = JoinLinkWatches(argc, argv);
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
    joinAddress = address;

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
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        desktopWidth = desktop.w;
        desktopHeight = desktop.h;
    }
    // The sound device opens and the effects load while the window and the skin are made.
    // (An SDL thread: SDL frees what it keeps for the threads it made when they end.)
    soundLevels = SoundLevels::Read(*settings);
    auto open = [](void* self) -> int {
        auto* app = static_cast<CGameApp*>(self);
        app->openedSound = std::make_unique<CSoundPlayer>(app->programFolder + "/media", app->random,
                                                          app->soundLevels);
        return 0;
    };
    soundOpening = SDL_CreateThread(open, "mivara-sound", this);
    if (!soundOpening) open(this);
    skin = std::make_unique<CSkin>(programFolder, CDataFolders::UserSkins());
    std::string refusal;
    const std::string chosen =
        skin->SelectPlayableSkin(settings->SkinName(), desktopWidth, desktopHeight, refusal);
    if (chosen != settings->SkinName()) settings->SetSkinName(chosen);  // this run only
    if (!refusal.empty()) boxes.Post(SKIN_CAPTION, refusal, CMessageBoxes::WARNING_BOX);
    if (skin->general.screenx > 0 && skin->general.screeny > 0) {
        screenWidth = skin->general.screenx;
        screenHeight = skin->general.screeny;
    }

    random.Seed(Seconds() * 10u);

    if (!CreateMainWindow()) return false;
    device = std::make_unique<CDisplayDevice>(lists, boxes);
    device->SetScreenSize(screenWidth, screenHeight);
    device->SetScaling(FrameScalingNow());
    device->SetSoftwareOnly(options.softwareRenderer);
    // The software renderer draws into the window's own surface; SDL would otherwise put
    // an OpenGL context behind that surface, which on a machine without a GPU costs more
    // than the copy it saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    lists.window = this;
    if (GfxFailed(device->InitDisplay(window.get(), true))) {
        if (!device->Failure().empty())
            std::fprintf(stderr, "mivara: %s\n", device->Failure().c_str());
        CMessageBoxes::Box box;
        while (boxes.TakeNext(box)) ShowFatal(box.caption, box.text);
        ShowFatal(DISPLAY_CAPTION, DISPLAY_INIT_FAILED);
        return false;
    }
    MakeDialogHost();
    MakeOverlay();

    timers = std::make_unique<CTimerService>();
    // The sound player comes before any session: their engines keep it as their sound sink.
    TakeOpenedSound();
    sound = std::move(openedSound);
    MakeReplayRecorder();

    CEventQueue::Limits queueLimits;
    queueLimits.maxPending = static_cast<size_t>(std::max(
        1, settings->GetInt(CSettings::EVENTS_WAITING, static_cast<int32_t>(queueLimits.maxPending))));
    queueLimits.maxPerDrain = static_cast<size_t>(std::max(
        1, settings->GetInt(CSettings::EVENTS_PER_FRAME, static_cast<int32_t>(queueLimits.maxPerDrain))));
    eventQueue.SetLimits(queueLimits);
    MakeScreen();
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
    SDL_ShowWindow(window.get());
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window.get());
    pacer.SetRefreshRate(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
    pacer.Reset(SDL_GetTicks() - pacer.FrameGapMs());
    RunFrame();
    // The music's module is read and loaded after the first frame, beside the next ones.
    if (settings->Music())
        musicLoading = std::thread([player = sound.get()] { player->Play(ISoundSink::START_MUSIC, 0); });
    if (options.replayFile.empty() || !WatchReplay(options.replayFile)) {
        if (joinAddress.empty()) ModeCommand(ModeCommandId::MAIN_MENU);
        else AskBeforeFollowingLink();
    }
    pacer.Reset(SDL_GetTicks());
    if (probe)
        probe->AfterPass(*this);
    return true;
}

void CGameApp::TakeOpenedSound() {
    if (soundOpening) SDL_WaitThread(soundOpening, nullptr);
    soundOpening = nullptr;
}

bool CGameApp::CreateMainWindow() {
    // Borderless over the whole desktop, or a framed window the player can resize; the game
    // screen is placed inside either by the display.
    framedWindow = settings->GetInt(CSettings::WINDOW_FRAME, 0) == 1;
    const int w = desktopWidth > 0 ? desktopWidth : screenWidth;
    const int h = desktopHeight > 0 ? desktopHeight : screenHeight;
    if (framedWindow) {
        const WindowSize size = FramedWindowSize(
            {settings->GetInt(CSettings::WINDOW_WIDTH, 0), settings->GetInt(CSettings::WINDOW_HEIGHT, 0)},
            {screenWidth, screenHeight}, {desktopWidth, desktopHeight});
        window.reset(SDL_CreateWindow("Mivara", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      size.width, size.height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
        if (window)
            SDL_SetWindowMinimumSize(window.get(), screenWidth / 4, screenHeight / 4);
    } else {
        window.reset(
            SDL_CreateWindow("Mivara", 0, 0, w, h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN));
    }
    if (!window) return false;
    if (desktopWidth <= 0) desktopWidth = w, desktopHeight = h;
    // The game's own icon for the task bar and the window's title; none when it is missing.
    if (SdlSurface icon{LoadBmpFile(programFolder + "/media/icon.bmp")}) {
        SDL_SetWindowIcon(window.get(), icon.get());
    }
    return true;
}

FrameScaling CGameApp::FrameScalingNow() const {
    return ScalingFor(!windowed, framedWindow, settings->Stretch(),
                      settings->GetInt(CSettings::WHOLE_SCALE, 0) == 1);
}

void CGameApp::ApplyWindowSettings() {
    if (!window || !device) return;
    const bool framed = settings->GetInt(CSettings::WINDOW_FRAME, 0) == 1;
    if (framed != framedWindow && windowed) {
        RememberWindowSize();  // the framed window's size, before it goes
        framedWindow = framed;
        if (framed) {
            const WindowSize size = FramedWindowSize(
                {settings->GetInt(CSettings::WINDOW_WIDTH, 0), settings->GetInt(CSettings::WINDOW_HEIGHT, 0)},
                {screenWidth, screenHeight}, {desktopWidth, desktopHeight});
            SDL_SetWindowBordered(window.get(), SDL_TRUE);
            SDL_SetWindowResizable(window.get(), SDL_TRUE);
            SDL_SetWindowMinimumSize(window.get(), screenWidth / 4, screenHeight / 4);
            SDL_SetWindowSize(window.get(), size.width, size.height);
            SDL_SetWindowPosition(window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        } else {
            SDL_SetWindowResizable(window.get(), SDL_FALSE);
            SDL_SetWindowBordered(window.get(), SDL_FALSE);
            SDL_SetWindowPosition(window.get(), 0, 0);
            SDL_SetWindowSize(window.get(), desktopWidth, desktopHeight);
        }
    } else {
        framedWindow = framed;  // full screen: taken up when the window comes back
    }
    device->SetScaling(FrameScalingNow());
    device->UpdateBounds();
    frames.Expose();
}

void CGameApp::RememberWindowSize() {
    // Only the framed window's size is the player's choice; written once, at the end.
    if (!framedWindow || !windowed || !window || !settings) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    if (w <= 0 || h <= 0) return;
    if (w != settings->GetInt(CSettings::WINDOW_WIDTH, 0)) settings->SetInt(CSettings::WINDOW_WIDTH, w);
    if (h != settings->GetInt(CSettings::WINDOW_HEIGHT, 0)) settings->SetInt(CSettings::WINDOW_HEIGHT, h);
}

void CGameApp::MakeDialogHost() {
    dialogs = std::make_unique<CDialogHost>(window.get(), device->Renderer(), *this);
    dialogs->SetMessageSource(&boxes);
    dialogs->SetMouseMapper([this](int x, int y) { return MapWindowPoint(x, y); });
}

bool CGameApp::MakeOverlay() {
    overlay.reset();
    if (!device || !device->Renderer()) return false;
    overlay.reset(SDL_CreateTexture(device->Renderer(), SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_TARGET, screenWidth, screenHeight));
    return overlay != nullptr;
}

SDL_Point CGameApp::MapWindowPoint(int x, int y) const {
    // Through the transform the frame is shown with, whatever the mode.
    SDL_Point p{x, y};
    if (device) device->Transform().ToFrame(x, y, p.x, p.y);
    return p;
}

bool CGameApp::Pump() {
    if (!running) return false;
    SDL_Event event;
    while (running && SDL_PollEvent(&event)) HandleEvent(event);
    if (running) controls.RepeatHeld();
    if (running && session) session->Advance(SDL_GetTicks64());
    if (running) ShowReplayStatus();
    if (running && recorder) recorder->FinishIfEnded();
    if (running) DrainEvents();
    if (running && probe)
        probe->BeforeFrame(*this);
    if (running) RunFrame();
    if (running) FollowLinkIfAgreed();
    if (running && probe)
        probe->AfterPass(*this);
    return running;
}

void CGameApp::RunFrame() {
    if (!frameEnabled || !device) return;
    // Until the next frame is due and has something to do, the thread sleeps; any event
    // (input, the window, a record of the engine) ends the sleep.
    const uint32_t start = SDL_GetTicks();
    const bool dialogShown = dialogs && (dialogs->WantsInput() || boxes.Count() > 0);
    uint32_t wait = pacer.MsUntilDue(start);
    // Asked once a frame: the chat line's caret counts as moving when its phase changed.
    // Under a dialog, only as often as the dialogs refresh.
    const bool motionDue = wait == 0 && frames.MotionDue(start, dialogShown);
    const bool moving = motionDue && screen && screen->Moving();
    if (motionDue) frames.MovingBehind(dialogShown && moving);
    if (wait == 0) wait = frames.MsUntilWanted(start, moving, dialogShown, DialogStill());
    if (wait > 0) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
        return;
    }
    inputsFramed = inputsHandled;
    const double step = pacer.Tick(start);
    AdvanceScreen(step);
    const GfxResult state = device->TestCooperativeLevel();
    if (state == GFX_WRONG_MODE) {
        dialogs.reset();
        frames.Expose();
        if (GfxFailed(device->InitDisplay(window.get(), windowed)))
            return;
        MakeDialogHost();
        MakeOverlay();
        return;
    }
    if (state == GFX_SURFACE_LOST) {
        frames.Expose();
        device->RestoreSurfaces();
        return;
    }
    // Keys that wait for the dialogs need frames of their own.
    if (dialogs && dialogs->InputPending()) frames.Touch();
    const bool dialogUp = dialogs && (dialogs->WantsInput() || boxes.Count() > 0);
    // A dialog or box that comes or goes, or a box waiting to be pulled in, changes the picture.
    if (dialogUp != dialogsWanted || boxes.Count() > 0) frames.Touch();
    dialogsWanted = dialogUp;
    // Drawing the game screen and showing the window cost far more than the rest of a frame:
    // a screen that nothing changed is not drawn, a frame like the one on screen is not shown.
    const uint32_t now = SDL_GetTicks();
    bool changed = false;
    if (frames.DrawScreen(now, moving)) {
        // Only where the elements' copies differ from the last frame's.
        changed = frames.ScreenDrawn(now, device->DrawChanged());
    }
    if (dialogUp) {
        if (frames.DrawDialogs(now, changed, DialogStill())) {
            if (DrawDialogFrame(frames.DialogsMustDraw(changed))) device->WindowOverdrawn();
            frames.DialogsShown(now);
        } else {
            dialogs->Frame(nullptr);  // pulls new message boxes; draws nothing
        }
    } else if (frames.ShowScreen(changed)) {
        if (frames.WholeWindow()) device->WindowOverdrawn();
        frames.ScreenShown();
        if (device->PresentChanged() == GFX_SURFACE_LOST) device->RestoreSurfaces();
    }
    frames.EndFrame();
}

bool CGameApp::DialogStill() const {
    // A message box alone has neither a caret nor a list that fills.
    return !dialogs || !dialogs->DialogAnimates();
}

bool CGameApp::DrawDialogFrame(bool mustDraw) {
    // The dialogs are drawn over a copy of the finished game screen, which is then shown
    // the way the display shows its own frames; unless forced, only when they look
    // different from the frame on screen.
    if (!overlay && !MakeOverlay()) return false;
    SDL_Surface* back = device->BackBuffer();
    if (!back) return false;
    SDL_Texture* target = overlay.get();
    const bool drew = dialogs->Frame(target, !mustDraw, [target, back] {
        SDL_UpdateTexture(target, nullptr, back->pixels, back->pitch);
    });
    if (!drew || !device || !device->Renderer() || !overlay) return false;  // the frame's commands quit
    SDL_Renderer* renderer = device->Renderer();
    const GfxRect& r = device->PresentationRect();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect to{r.left, r.top, r.Width(), r.Height()};
    SDL_RenderCopy(renderer, overlay.get(), nullptr, &to);
    SDL_RenderPresent(renderer);
    return true;
}

void CGameApp::ShowFatal(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "mivara: %s: %s\n", caption.c_str(), text.c_str());
    // Only with a display to show it on; a box no one can click would hold the exit.
    if (window && !getenv("MIVARA_NO_MESSAGE_BOX"))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window.get());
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
    RememberWindowSize();
    eventQueue.SetEnabled(false);
    SetGameRunning(false);
    frameEnabled = false;
    // The game ends without the leave wait: the quit has had its second already.
    EndSession();
    if (closer) closer->WaitIdle();
    ClearRoster();
    ClearBlockSprites();
    ReleaseScreen();
    running = false;
    if (probe)
        probe->AfterPass(*this);
}

void CGameApp::Shutdown() {
    if (started && !quitting) QuitGame();
    // The sessions go first: their engines' timers and sends reach the sound player.
    EndSession();
    closer.reset();
    recorder.reset();
    replays.reset();  // writes the rounds still queued
    if (musicLoading.joinable()) musicLoading.join();
    sound.reset();
    DropScreen();
    timers.reset();
    eventQueue.SetWakeUp(nullptr);  // nothing raises any more
    ReleaseScreen();
    device.reset();
    settings.reset();
    skin.reset();
    controls.ClosePads();
    window.reset();
    if (registration.joinable()) registration.join();
    TakeOpenedSound();  // start-up ended before it was taken
    openedSound.reset();
    if (started) SDL_Quit();
    started = false;
}
