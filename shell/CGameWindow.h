#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CDialogHost.h"
#include "CDisplayDevice.h"
#include "FramePacer.h"
#include "FrameSchedule.h"
#include "SdlHandles.h"

class CGameApp;
class CSettings;

// The game's window and its frames: the window (borderless over the desktop, or framed and
// resizable), the display device that draws the game screen into it, the dialogs drawn over
// that screen, and the paced frame the loop asks for once a pass. It reads the game screen,
// the screen lists and the message boxes from the program that owns it.
// Window thread only.
class CGameWindow {
public:
    static constexpr const char* DISPLAY_CAPTION = "DirectDraw Sample";
    static constexpr const char* DISPLAY_INIT_FAILED = "DirectDraw init failed. Mivara will now exit. ";
    static constexpr const char* DISPLAY_SWITCH_FAILED = "InitDirectDraw() failed. Mivara will now exit. ";

    explicit CGameWindow(CGameApp& app) : app(app) {}

    // The desktop's size, which the skin must fit (before the window is made).
    void ReadDesktop();
    int32_t DesktopWidth() const { return desktopWidth; }
    int32_t DesktopHeight() const { return desktopHeight; }
    // The game screen's size, the skin's.
    void SetScreenSize(int32_t width, int32_t height) { screenWidth = width, screenHeight = height; }

    // The window, the display in it and the dialog host; false (said on stderr and in a box)
    // when there is no display to draw on. Hidden until Show.
    bool Open(CSettings& settings, const std::string& programFolder, bool softwareRenderer);
    // Shows the window and starts the frames' pace at the display's refresh rate.
    void Show();
    // One paced frame, or the sleep until one is due or something happens.
    void RunFrame();
    // No frame is drawn any more (quitting).
    void StopFrames() { frameEnabled = false; }
    // The next frame does not make up for the time before now.
    void ResetPace() { pacer.Reset(SDL_GetTicks()); }

    // The window's own events and the renderer's resets.
    void WindowEvent(const SDL_WindowEvent& event);
    void DeviceReset(const SDL_Event& event);
    // Full screen and back: the renderer is made anew. False when the display failed (told).
    bool ToggleFullScreen();
    bool Windowed() const { return windowed; }
    // The window as the settings now want it: framed or over the desktop, and the scaling.
    void ApplySettings();
    // The framed window's size, kept in the settings.
    void RememberSize();

    // An input event handled; InputsFramed counts those before the last frame built.
    void InputHandled() { ++inputsHandled; }
    uint64_t InputsFramed() const { return inputsFramed; }

    // A window point in the game screen's coordinates, whatever the mode.
    SDL_Point MapPoint(int x, int y) const;
    void ShowFatal(const std::string& caption, const std::string& text);

    // What the frames draw; the screen's objects and the dialogs go before the screen.
    void ReleaseObjects();
    void CloseDisplay() {
        device.reset();
        settings = nullptr;
    }
    void Close() { window.reset(); }

    CFrameSchedule& Frames() { return frames; }
    CDialogHost* Dialogs() { return dialogs.get(); }
    const CDialogHost* Dialogs() const { return dialogs.get(); }
    CDisplayDevice* Device() { return device.get(); }
    SDL_Window* Get() const { return window.get(); }

private:
    bool CreateMainWindow(const std::string& programFolder);
    FrameScaling FrameScalingNow() const;
    void MakeDialogHost();
    bool MakeOverlay();
    bool DrawDialogFrame(bool mustDraw);  // true when the window shows a new frame
    bool DialogStill() const;

    CGameApp& app;
    CSettings* settings = nullptr;  // from Open to CloseDisplay
    SdlWindow window;
    std::unique_ptr<CDisplayDevice> device;
    std::unique_ptr<CDialogHost> dialogs;
    SdlTexture overlay;           // the frame with the dialogs drawn over it
    CFrameSchedule frames;        // which frames are drawn and shown
    CFramePacer pacer;
    bool dialogsWanted = false;   // a dialog or box had the input at the last frame
    uint64_t inputsHandled = 0;   // input events handled so far
    uint64_t inputsFramed = 0;    // of those, the ones before the last frame built
    int32_t desktopWidth = 0, desktopHeight = 0;
    int32_t screenWidth = 800, screenHeight = 600;
    bool windowed = true;
    bool framedWindow = false;  // a decorated, resizable window rather than the whole desktop
    bool frameEnabled = true;
};
