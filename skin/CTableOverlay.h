#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CDrawSurface.h"
#include "CScreenElement.h"
#include "FontLibrary.h"

// What the player must read over their own table: a banner across its middle ("Game Over"
// and the score, "Paused") and, along its top, the spells now on them with the seconds left.
// Both darken the table behind them so that the text stands out on any skin. Drawn last,
// above the blocks. Window thread only.
class CTableOverlay : public CScreenElement {
public:
    // The table's rectangle on the game screen; the texts are sized from its width.
    void SetTable(const GfxRect& table);
    const GfxRect& Table() const { return table; }

    // The first line large, the others smaller under it.
    void ShowBanner(const std::vector<std::string>& lines);
    void HideBanner() { ShowBanner({}); }
    bool BannerShown() const { return !bannerLines.empty(); }
    const std::vector<std::string>& BannerLines() const { return bannerLines; }

    // One line per spell on the player, at the top of the table, or along its bottom where
    // asked (off the rows where the next piece appears).
    void SetIndicators(const std::vector<std::string>& lines);
    void SetIndicatorsAlongBottom(bool on) { indicatorsAtBottom = on; }
    // Where the indicators' band is drawn (empty when there is none).
    GfxRect IndicatorBand() const;
    const std::vector<std::string>& Indicators() const { return indicatorLines; }

    void Update(double) override {}
    void Attach(CDisplayDevice* d) override { device = d; }
    void Release() override { delete this; }
    GfxResult Draw() override;
    GfxResult Create() override;
    GfxResult Restore() override { return Create(); }

protected:
    ~CTableOverlay() override = default;

private:
    struct Line {
        std::unique_ptr<CDrawSurface> picture;
    };
    void Render(const std::vector<std::string>& texts, std::vector<Line>& out, int firstHeight,
                int height, int32_t firstColour, int32_t colour);
    void Darken(const GfxRect& r) const;

    CDisplayDevice* device = nullptr;
    GfxRect table;
    bool indicatorsAtBottom = false;
    std::vector<std::string> bannerLines, indicatorLines;
    std::vector<Line> banner, indicators;
};
