#pragma once
#include "GraphicsResult.h"

// How the game's frame (the skin's screen size) is shown in the window.
enum class FrameScaling {
    Centre,       // at its own size, centred; shrunk to fit (keeping its shape) only when larger
    Fit,          // as large as the window allows, keeping its shape: black bars on two sides
    WholeNumber,  // the largest whole multiple that fits (sharp pixels); shrunk like Fit when
                  // not even 1x fits
};

// Where the frame goes in the window's pixels, and where a window point falls in the frame.
// One place for both, so that what the player clicks is what the player sees: the display
// presents through it, the mouse and the dialogs map through it.
//
// Window coordinates (what SDL's mouse events carry) may differ from the renderer's output
// pixels on a high-density display; Set takes both sizes and maps between them.
class CFrameTransform {
public:
    CFrameTransform() = default;
    // outputW x outputH: the renderer's pixels; frameW x frameH: the back buffer;
    // windowW x windowH: the window's own coordinates (0: the same as the output).
    void Set(int outputW, int outputH, int frameW, int frameH, FrameScaling scaling,
             int windowW = 0, int windowH = 0);

    // The frame's rectangle in output pixels.
    const GfxRect& Destination() const { return destination; }
    // True when the frame is shown pixel for pixel.
    bool OneToOne() const {
        return destination.Width() == frameW && destination.Height() == frameH;
    }
    // A window point in frame coordinates (outside the frame: outside 0..w-1, 0..h-1).
    void ToFrame(int windowX, int windowY, int& frameX, int& frameY) const;
    // The output pixels that show a rectangle of the frame (whole pixels, covering it).
    GfxRect ToOutput(const GfxRect& frameRect) const;

    // The rectangle rule alone.
    static GfxRect Place(int outputW, int outputH, int frameW, int frameH, FrameScaling scaling);

private:
    GfxRect destination;
    int frameW = 0, frameH = 0;
    int outputW = 0, outputH = 0;
    int windowW = 0, windowH = 0;
};
