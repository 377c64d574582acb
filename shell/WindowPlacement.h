#pragma once
#include "CFrameTransform.h"

// The window's shape and the frame's place in it for each display mode; pure rules, so
// they are tested without a window.

// Full screen and the framed window always scale the frame (keeping its shape); the
// borderless window over the desktop only when the player asked to stretch the skin.
FrameScaling ScalingFor(bool fullScreen, bool framedWindow, bool stretch, bool wholeNumber);

struct WindowSize {
    int width = 0, height = 0;
};
// The framed window's size at start: the one remembered, else the frame's own; never
// smaller than a quarter of the frame nor larger than the desktop (0: unknown).
WindowSize FramedWindowSize(WindowSize remembered, WindowSize frame, WindowSize desktop);
