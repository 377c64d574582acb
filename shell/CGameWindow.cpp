// SPDX-License-Identifier: GPL-3.0-or-later
// The window, the display in it and the frames the loop draws, with the dialogs over them.
#include "CGameWindow.h"

#include <cstdio>
#include <cstdlib>

#include "BmpFiles.h"
#include "CGameApp.h"
#include "CGameScreen.h"
#include "WindowPlacement.h"

void CGameWindow::ReadDesktop() {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        desktopWidth = desktop.w;
        desktopHeight = desktop.h;
    }
}

bool CGameWindow::Open(CSettings& gameSettings, const std::string& programFolder, bool softwareRenderer) {
    settings = &gameSettings;
    if (!CreateMainWindow(programFolder)) return false;
    CMessageBoxes& boxes = app.Boxes();
    device = std::make_unique<CDisplayDevice>(app.Lists(), boxes);
    device->SetScreenSize(screenWidth, screenHeight);
    device->SetScaling(FrameScalingNow());
    device->SetSoftwareOnly(softwareRenderer);
    // The software renderer draws into the window's own surface; SDL would otherwise put
    // an OpenGL context behind that surface, which on a machine without a GPU costs more
    // than the copy it saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    return true;
}

void CGameWindow::Show() {
    SDL_ShowWindow(window.get());
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window.get());
    pacer.SetRefreshRate(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
    pacer.Reset(SDL_GetTicks() - pacer.FrameGapMs());
}

void CGameWindow::WindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (device) device->UpdateBounds();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        // Back from elsewhere: the next frame must not make up for the time away.
        pacer.Reset(SDL_GetTicks());
        break;
    default:
        break;
    }
}

void CGameWindow::DeviceReset(const SDL_Event& event) {
    if (device) device->HandleEvent(event);
    if (dialogs) dialogs->OnDeviceReset();
    MakeOverlay();
}

bool CGameWindow::ToggleFullScreen() {
    windowed = !windowed;
    device->SetScaling(FrameScalingNow());
    // The dialog host and the overlay live on the renderer, which is made anew.
    dialogs.reset();
    overlay.reset();
    if (GfxFailed(device->InitDisplay(window.get(), windowed))) {
        device->DestroyObjects();
        CMessageBoxes& boxes = app.Boxes();
        CMessageBoxes::Box box;
        while (boxes.TakeNext(box)) ShowFatal(box.caption, box.text);
        ShowFatal(DISPLAY_CAPTION, DISPLAY_SWITCH_FAILED);
        return false;
    }
    MakeDialogHost();
    MakeOverlay();
    pacer.Reset(SDL_GetTicks());
    return true;
}

void CGameWindow::ReleaseObjects() {
    dialogs.reset();
    overlay.reset();
    if (device) device->DestroyObjects();
}

bool CGameWindow::CreateMainWindow(const std::string& programFolder) {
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

FrameScaling CGameWindow::FrameScalingNow() const {
    return ScalingFor(!windowed, framedWindow, settings->Stretch(),
                      settings->GetInt(CSettings::WHOLE_SCALE, 0) == 1);
}

void CGameWindow::ApplySettings() {
    if (!window || !device) return;
    const bool framed = settings->GetInt(CSettings::WINDOW_FRAME, 0) == 1;
    if (framed != framedWindow && windowed) {
        RememberSize();  // the framed window's size, before it goes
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

void CGameWindow::RememberSize() {
    // Only the framed window's size is the player's choice; written once, at the end.
    if (!framedWindow || !windowed || !window || !settings) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    if (w <= 0 || h <= 0) return;
    if (w != settings->GetInt(CSettings::WINDOW_WIDTH, 0)) settings->SetInt(CSettings::WINDOW_WIDTH, w);
    if (h != settings->GetInt(CSettings::WINDOW_HEIGHT, 0)) settings->SetInt(CSettings::WINDOW_HEIGHT, h);
}

void CGameWindow::MakeDialogHost() {
    dialogs = std::make_unique<CDialogHost>(window.get(), device->Renderer(), app);
    dialogs->SetMessageSource(&app.Boxes());
    dialogs->SetMouseMapper([this](int x, int y) { return MapPoint(x, y); });
}

bool CGameWindow::MakeOverlay() {
    overlay.reset();
    if (!device || !device->Renderer()) return false;
    overlay.reset(SDL_CreateTexture(device->Renderer(), SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_TARGET, screenWidth, screenHeight));
    return overlay != nullptr;
}

SDL_Point CGameWindow::MapPoint(int x, int y) const {
    // Through the transform the frame is shown with, whatever the mode.
    SDL_Point p{x, y};
    if (device) device->Transform().ToFrame(x, y, p.x, p.y);
    return p;
}

void CGameWindow::RunFrame() {
    if (!frameEnabled || !device) return;
    CGameScreen* screen = app.Screen();
    CMessageBoxes& boxes = app.Boxes();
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
    if (screen) screen->AdvanceFrame(step);
    else UpdateDrawList(app.Lists(), step);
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

bool CGameWindow::DialogStill() const {
    // A message box alone has neither a caret nor a list that fills.
    return !dialogs || !dialogs->DialogAnimates();
}

bool CGameWindow::DrawDialogFrame(bool mustDraw) {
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

void CGameWindow::ShowFatal(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "mivara: %s: %s\n", caption.c_str(), text.c_str());
    // Only with a display to show it on; a box no one can click would hold the exit.
    if (window && !getenv("MIVARA_NO_MESSAGE_BOX"))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window.get());
}
