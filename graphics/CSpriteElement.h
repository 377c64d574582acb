#pragma once
#include "CPlainElement.h"

class CSkinImage;

// A picture at a fixed place (the background, the arrows beside a table). The picture is
// not owned: it belongs to the image registry.
class CSpriteElement : public CPlainElement {
public:
    CSpriteElement() = default;
    CSpriteElement(CSkinImage* picture, int x, int y) : picture(picture), x(x), y(y) {}

    void SetPicture(CSkinImage* p) { picture = p; }
    CSkinImage* Picture() const { return picture; }
    void SetPosition(int px, int py) { x = px, y = py; }
    int X() const { return x; }
    int Y() const { return y; }

    void Update(double) override {}
    GfxResult Draw() override;  // the picture at (x, y); nothing without a picture
    bool CoversScreen(int width, int height) const override;

protected:
    ~CSpriteElement() override = default;

private:
    CSkinImage* picture = nullptr;
    int x = 0, y = 0;
};
