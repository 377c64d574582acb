/*
 * Works out where the frame lies in the output and converts points and rectangles between the two.
 * Set stores the sizes and the rectangle chosen by Place, and ToFrame and ToOutput both use that
 * rectangle, so Set has to run again when a size or the scaling mode changes. Products are taken
 * in 64 bits before dividing.
 */
#include "CFrameTransform.h"

#include <algorithm>
#include <cstdint>

namespace {

// Division rounding towards minus infinity: a point left of the frame stays left of it.
int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division rounds towards zero: -1 / 3 gives 0, corrected here to -1. Exact results such
    // as -6 / 3 stay as they are.
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

GfxRect Centred(int outputW, int outputH, int w, int h) {
    GfxRect r;
    r.left = (outputW - w) / 2;
    r.top = (outputH - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// The largest size of the frame's shape inside the output.
GfxRect Fitted(int outputW, int outputH, int frameW, int frameH) {
    const int64_t ow = outputW, oh = outputH, fw = frameW, fh = frameH;
    int w, h;
    // Compares the two shapes without fractions. For output 1920 x 1080 and frame 640 x 480,
    // 921600 is above 691200, so the height limits and the width is 640 * 1080 / 480 = 1440.
    if (ow * fh <= oh * fw) {  // the width is the limit
        w = outputW;
        h = static_cast<int>(fh * ow / fw);
    } else {
        h = outputH;
        w = static_cast<int>(fw * oh / fh);
    }
    // A very long, thin frame could round to 0, and ToFrame divides by these sizes.
    return Centred(outputW, outputH, std::max(w, 1), std::max(h, 1));
}

}  // namespace

GfxRect CFrameTransform::Place(int outputW, int outputH, int frameW, int frameH,
                               FrameScaling scaling) {
    if (outputW <= 0 || outputH <= 0 || frameW <= 0 || frameH <= 0)
        return GfxRect{};
    const bool fits = frameW <= outputW && frameH <= outputH;
    switch (scaling) {
        case FrameScaling::Centre:
            if (fits)
                return Centred(outputW, outputH, frameW, frameH);
            break;
        case FrameScaling::WholeNumber: {
            // 1920 x 1080 holds 640 x 480 three times across but twice down, so k is 2. It is 0
            // when the frame doesn't fit, which leads to Fitted.
            const int k = std::min(outputW / frameW, outputH / frameH);
            if (k >= 1)
                return Centred(outputW, outputH, frameW * k, frameH * k);
            break;
        }
        case FrameScaling::Fit:
            break;
    }
    return Fitted(outputW, outputH, frameW, frameH);
}

void CFrameTransform::Set(int oW, int oH, int fW, int fH, FrameScaling scaling, int wW, int wH) {
    outputW = oW;
    outputH = oH;
    frameW = fW;
    frameH = fH;
    windowW = wW > 0 ? wW : oW;
    windowH = wH > 0 ? wH : oH;
    destination = Place(oW, oH, fW, fH, scaling);
}

void CFrameTransform::ToFrame(int windowX, int windowY, int& frameX, int& frameY) const {
    // With no rectangle there is nothing to divide by, so the point passes through unchanged.
    if (destination.Width() <= 0 || destination.Height() <= 0) {
        frameX = windowX, frameY = windowY;
        return;
    }
    // Window coordinates to output pixels, then into the frame.
    const int64_t ox = windowW > 0 ? FloorDiv(int64_t{windowX} * outputW, windowW) : windowX;
    const int64_t oy = windowH > 0 ? FloorDiv(int64_t{windowY} * outputH, windowH) : windowY;
    // With the frame shown 1440 wide from 240, output pixel 239 gives -1 and 1680 gives 640, both
    // just outside 0..639.
    frameX = static_cast<int>(FloorDiv((ox - destination.left) * frameW, destination.Width()));
    frameY = static_cast<int>(FloorDiv((oy - destination.top) * frameH, destination.Height()));
}

GfxRect CFrameTransform::ToOutput(const GfxRect& r) const {
    if (frameW <= 0 || frameH <= 0)
        return r;
    const int64_t dw = destination.Width(), dh = destination.Height();
    GfxRect out;
    out.left = destination.left + static_cast<int>(FloorDiv(int64_t{r.left} * dw, frameW));
    out.top = destination.top + static_cast<int>(FloorDiv(int64_t{r.top} * dh, frameH));
    // Rounded up, so that the pixels partly showing the rectangle are in.
    out.right = destination.left + static_cast<int>(-FloorDiv(-int64_t{r.right} * dw, frameW));
    // Negating before and after FloorDiv rounds up. At 3 output pixels for 2 frame pixels, frame
    // span 0..1 becomes 0..2 and 1..2 becomes 1..3, sharing the middle pixel.
    out.bottom = destination.top + static_cast<int>(-FloorDiv(-int64_t{r.bottom} * dh, frameH));
    return out;
}
