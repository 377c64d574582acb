/*
 * Picks how the frame is scaled and how large the framed window opens, from its arguments alone.
 */
#include "WindowPlacement.h"

#include <algorithm>

FrameScaling ScalingFor(bool fullScreen, bool framedWindow, bool stretch, bool wholeNumber) {
    if (!fullScreen && !framedWindow && !stretch)
        return FrameScaling::Centre;
    return wholeNumber ? FrameScaling::WholeNumber : FrameScaling::Fit;
}

WindowSize FramedWindowSize(WindowSize remembered, WindowSize frame, WindowSize desktop) {
    WindowSize s = remembered.width > 0 && remembered.height > 0 ? remembered : frame;
    // The desktop limit comes after this floor and so wins: 100x900 remembered, with an 800x600
    // frame and a 1024x768 desktop, gives 200x768.
    s.width = std::max(s.width, frame.width / 4);
    s.height = std::max(s.height, frame.height / 4);
    if (desktop.width > 0)
        s.width = std::min(s.width, desktop.width);
    if (desktop.height > 0)
        s.height = std::min(s.height, desktop.height);
    return s;
}
