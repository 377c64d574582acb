/*
 * Renders the text to a picture when it changes and blits that picture over a darkened strip on
 * each draw. Attach only stores the device, so text set before it gets its picture when Create
 * next runs.
 */
#include "CStatusBar.h"

#include "CDisplayDevice.h"
#include "FontLibrary.h"

namespace {
constexpr int32_t TEXT_COLOUR = MakeColour(240, 244, 250);
constexpr int MARGIN = 3;
}  // namespace

void CStatusBar::SetScreen(int w, int h) {
    width = w;
    height = h;
}

void CStatusBar::SetText(const std::string& t) {
    if (t == text) return;
    text = t;
    Create();
}

GfxResult CStatusBar::Create() {
    picture.reset();
    if (!device || text.empty()) return GFX_OK;
    picture = device->CreateSurfaceFromText(
        fonts::OpenFont(fonts::DEFAULT_FACE, TEXT_HEIGHT, false, true).get(), text, 0, TEXT_COLOUR);
    // The black background becomes transparent.
    if (picture) picture->SetColourKey(0);
    return GFX_OK;
}

GfxResult CStatusBar::Draw() {
    if (!device || !picture || width <= 0 || height <= 0) return GFX_OK;
    // The margin counts above and below the text: a picture 16 pixels high gives a band of 22.
    const int band = picture->Height() + 2 * MARGIN;
    device->Darken(GfxRect{0, height - band, width, height});
    device->BlitAt(MARGIN, height - band + MARGIN, picture.get());
    return GFX_OK;
}
