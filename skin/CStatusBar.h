#pragma once
#include <memory>
#include <string>

#include "CDrawSurface.h"
#include "CScreenElement.h"

// One line along the bottom of the game screen on a darkened band (a replay's clock, speed
// and view), drawn last so that nothing the game draws covers it. Empty: nothing drawn.
// Window thread only.
class CStatusBar : public CScreenElement {
public:
    static constexpr int TEXT_HEIGHT = 14;

    // The screen's size in pixels.
    void SetScreen(int width, int height);
    void SetText(const std::string& text);
    const std::string& Text() const { return text; }

    void Update(double) override {}
    void Attach(CDisplayDevice* d) override { device = d; }
    void Release() override { delete this; }
    GfxResult Draw() override;
    GfxResult Create() override;
    GfxResult Restore() override { return Create(); }

protected:
    ~CStatusBar() override = default;

private:
    CDisplayDevice* device = nullptr;
    int width = 0, height = 0;
    std::string text;
    std::unique_ptr<CDrawSurface> picture;
};
