#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "CDrawSurface.h"
#include "CScreenElement.h"

// A picture from a skin file. It is never drawn by the frame itself: sprites, buttons and
// block sprites draw it. Kept in the image registry (RegisterImage), which loads it at once
// and reloads it whenever the display is re-created or lost. A name ending in "bmp" (any
// case) is read as a bitmap; any other name goes to LoadImageFile (JPEG or Netpbm).
// A file that cannot be loaded leaves the picture empty: 0 x 0, and every blit of it draws
// nothing.
class CSkinImage : public CScreenElement {
public:
    // `colourKey`: the colour (red + 256 g + 65536 b) made transparent, NO_COLOUR for none.
    explicit CSkinImage(const std::string& path = "", int32_t colourKey = NO_COLOUR)
        : colourKey(colourKey), path(path) {}

    void SetFile(const std::string& p) { path = p; }
    const std::string& File() const { return path; }
    void SetColourKey(int32_t c) { colourKey = c; }
    int32_t ColourKey() const { return colourKey; }

    int Width() const { return surface ? surface->Width() : 0; }
    int Height() const { return surface ? surface->Height() : 0; }
    CDrawSurface* Surface() const { return surface.get(); }
    bool Loaded() const { return surface && surface->HasPixels(); }

    GfxResult DrawAt(int x, int y);
    GfxResult DrawZoomed(int x, int y, int percent);
    GfxResult DrawZoomedY(int x, int y, int percent);
    GfxResult DrawZoomedX(int x, int y, int percent);

    void Update(double) override {}
    void Attach(CDisplayDevice* d) override { device = d; }
    void Release() override;
    GfxResult Draw() override { return GFX_OK; }
    GfxResult Create() override;   // (re)loads the file and sets the colour key
    GfxResult Restore() override;  // loads the file again into the picture

protected:
    ~CSkinImage() override = default;

private:
    bool IsBitmapName() const;

    int32_t colourKey = NO_COLOUR;
    CDisplayDevice* device = nullptr;
    std::string path;
    std::unique_ptr<CDrawSurface> surface;
};
