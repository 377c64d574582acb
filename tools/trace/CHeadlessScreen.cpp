/*
 * Brings the display up in stages: SDL video, skin, hidden window with a software renderer,
 * drawing device, and last the game screen. A stage that fails stores its text in `error` and
 * leaves `ok` false, which turns the frame methods into no-ops. A frame hands over the queued
 * events before it advances the screen, and draws last.
 */
#include "CHeadlessScreen.h"

#include <SDL.h>

#include <cstdlib>

CHeadlessScreen::CHeadlessScreen(const std::string& programFolder, const std::string& skinName)
    : skin(programFolder) {
    // The final 0 keeps a value already in the environment. SDL reads the variable while it starts
    // video, so this has to come first.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return;
    }
    sdlStarted = true;
    skin.SelectSkin(skinName);
    skin.LoadSkin(skinName);
    // Each side falls back by itself: a skin of 1024 by 0 gives 1024x600.
    const int w = skin.general.screenx > 0 ? skin.general.screenx : 800;
    const int h = skin.general.screeny > 0 ? skin.general.screeny : 600;
    window = SDL_CreateWindow("mivara", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        error = SDL_GetError();
        return;
    }
    device = std::make_unique<CDisplayDevice>(lists, boxes);
    device->SetScreenSize(w, h);
    if (GfxFailed(device->AdoptRenderer(window, renderer, w, h))) {
        error = "no back buffer of " + std::to_string(w) + "x" + std::to_string(h);
        return;
    }
    queue.SetEnabled(true);
    screen = std::make_unique<CGameScreen>(skin, lists, random, queue, *this, *this);
    screen->SetQuitWait([](uint32_t) {});
    screen->BuildGameScreen();
    ok = true;
}

// Tears down in reverse order, so the screen and device go while the renderer still exists. The
// checks cover a constructor that returned early.
CHeadlessScreen::~CHeadlessScreen() {
    if (screen) screen->ReleaseScreen();
    screen.reset();
    device.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void CHeadlessScreen::Frame(double seconds) {
    if (!ok) return;
    DrainEvents();
    screen->AdvanceFrame(seconds);
    DrawBackBuffer();
}

void CHeadlessScreen::FrameChanged(double seconds) {
    if (!ok) return;
    DrainEvents();
    screen->AdvanceFrame(seconds);
    device->DrawChanged();
}

void CHeadlessScreen::DrawBackBuffer() {
    if (!ok) return;
    device->Clear(0);
    lists.drawList.ForEach([](CScreenElement* e) {
        if (e->IsVisible()) e->Draw();
    });
}
