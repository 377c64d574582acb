/*
 * Loads a skin picture into a surface and passes its blits to the display device. Create makes a
 * new surface, while Restore refills the existing one when it can; both choose the loader by the
 * file name. Attach has to come first, because bitmaps and all drawing need the device.
 */
#include "CSkinImage.h"

#include <strings.h>

#include "CDisplayDevice.h"
#include "ImageFiles.h"

// Looks at the last three characters only, so no dot is required.
bool CSkinImage::IsBitmapName() const {
    return path.size() >= 3 && strcasecmp(path.c_str() + path.size() - 3, "bmp") == 0;
}

GfxResult CSkinImage::Create() {
    surface.reset();
    if (IsBitmapName()) {
        if (device) surface = device->CreateSurfaceFromBitmap(path);
    } else {
        surface = std::make_unique<CDrawSurface>();
        // The result is not checked here: a failed load shows below as a surface without pixels.
        LoadImageFile(device, path, *surface);
    }
    if (!surface) return GFX_FAIL;
    if (colourKey != NO_COLOUR) surface->SetColourKey(colourKey);
    return surface->HasPixels() ? GFX_OK : GFX_FAIL;
}

GfxResult CSkinImage::Restore() {
    // With nothing loaded there is no surface to refill. Otherwise the surface object stays the
    // same, and pointers obtained from Surface() remain valid, which a call to Create would break.
    if (!surface || !surface->HasPixels()) return Create();
    GfxResult r;
    if (IsBitmapName()) {
        r = surface->ReloadBitmap(path);
    } else {
        // The decoders replace the picture: its key has to be set again.
        r = LoadImageFile(device, path, *surface) ? GFX_OK : GFX_FAIL;
        if (colourKey != NO_COLOUR) surface->SetColourKey(colourKey);
    }
    return r;
}

void CSkinImage::Release() {
    surface.reset();
    delete this;
}

GfxResult CSkinImage::DrawAt(int x, int y) {
    if (!device) return GFX_INVALID_POINTER;
    return device->BlitAt(x, y, surface.get());
}

GfxResult CSkinImage::DrawZoomed(int x, int y, int percent) {
    if (!device) return GFX_INVALID_POINTER;
    return device->BlitZoomed(x, y, percent, surface.get());
}

GfxResult CSkinImage::DrawZoomedY(int x, int y, int percent) {
    if (!device) return GFX_INVALID_POINTER;
    return device->BlitZoomedY(x, y, percent, surface.get());
}

GfxResult CSkinImage::DrawZoomedX(int x, int y, int percent) {
    if (!device) return GFX_INVALID_POINTER;
    return device->BlitZoomedX(x, y, percent, surface.get());
}
