#pragma once
#include "CScreenElement.h"

class CSkinImage;

// A picture at a fixed place (the background, the arrows beside a table). The picture is
// not owned: it belongs to the image registry.
class CSpriteElement : public CScreenElement {
public:
    CSpriteElement() = default;
    CSpriteElement(CSkinImage* picture, int x, int y) : picture(picture), x(x), y(y) {}

    void SetPicture(CSkinImage* p) { picture = p; }
    CSkinImage* Picture() const { return picture; }
    void SetPosition(int px, int py) { x = px, y = py; }
    int X() const { return x; }
    int Y() const { return y; }

    void Update(double) override {}
    void Attach(CDisplayDevice*) override {}
    void Release() override { delete this; }
    GfxResult Draw() override;  // the picture at (x, y); nothing without a picture
    GfxResult Create() override { return GFX_OK; }
    GfxResult Restore() override { return GFX_OK; }
    bool CoversScreen(int width, int height) const override;

protected:
    ~CSpriteElement() override = default;

private:
    CSkinImage* picture = nullptr;
    int x = 0, y = 0;
};
