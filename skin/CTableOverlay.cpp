/*
 * Renders lines of text to pictures when they change, then darkens bands of the table and blits
 * the pictures over them on each draw. ShowBanner and SetIndicators skip text equal to what they
 * hold and pass anything else to Render. SetTable and Restore go through Create, which forces both
 * sets to be rendered again for the new width or device.
 */
#include "CTableOverlay.h"

#include <SDL.h>

#include <algorithm>

#include "CDisplayDevice.h"

namespace {
constexpr int32_t TITLE_COLOUR = MakeColour(250, 214, 110);  // the game's gold
constexpr int32_t TEXT_COLOUR = MakeColour(240, 244, 250);
constexpr int32_t SPELL_COLOUR = MakeColour(255, 236, 160);
constexpr int MARGIN = 4;
}  // namespace

void CTableOverlay::SetTable(const GfxRect& r) {
    if (r == table)
        return;
    table = r;
    Create();
}

void CTableOverlay::ShowBanner(const std::vector<std::string>& lines) {
    if (lines == bannerLines)
        return;
    bannerLines = lines;
    // A table 240 pixels wide gives a first line of height 40 and others of 21. The floor of 40
    // keeps both heights above zero on a tiny or unset table.
    const int w = std::max(table.Width(), 40);
    Render(bannerLines, banner, w / 6, w / 11, TITLE_COLOUR, TEXT_COLOUR);
}

void CTableOverlay::SetIndicators(const std::vector<std::string>& lines) {
    if (lines == indicatorLines)
        return;
    indicatorLines = lines;
    const int h = std::max(table.Width() / 12, 10);
    Render(indicatorLines, indicators, h, h, SPELL_COLOUR, SPELL_COLOUR);
}

GfxResult CTableOverlay::Create() {
    // Copies are needed because the members are cleared next. Without that clearing the setters
    // would find equal text, return early and keep the old pictures.
    const std::vector<std::string> b = bannerLines, i = indicatorLines;
    bannerLines.clear(), indicatorLines.clear();
    ShowBanner(b);
    SetIndicators(i);
    return GFX_OK;
}

void CTableOverlay::Render(const std::vector<std::string>& texts, std::vector<Line>& out,
                           int firstHeight, int height, int32_t firstColour, int32_t colour) {
    // Emptied before the device test, so no picture of earlier text survives when there is no
    // device.
    out.clear();
    if (!device)
        return;
    const int room = table.Width() - 2 * MARGIN;
    for (size_t i = 0; i < texts.size(); ++i) {
        const int wanted = i == 0 ? firstHeight : height;
        const int32_t c = i == 0 ? firstColour : colour;
        Line line;
        line.picture = device->CreateSurfaceFromText(
            fonts::OpenFont(fonts::DEFAULT_FACE, wanted, false, true).get(), texts[i], 0, c);
        // Too wide for the table: once more, smaller in proportion.
        if (line.picture && room > 0 && line.picture->Width() > room) {
            // Height 40, room 232 and a picture 290 wide give 32. There is one retry and a floor
            // of 6, so a very long line may still exceed the room.
            const int smaller = std::max(wanted * room / line.picture->Width(), 6);
            line.picture = device->CreateSurfaceFromText(
                fonts::OpenFont(fonts::DEFAULT_FACE, smaller, false, true).get(), texts[i], 0, c);
        }
        // The black background becomes transparent.
        if (line.picture)
            line.picture->SetColourKey(0);
        // Added even when no picture was made; HeightOf and Draw pass over such lines.
        out.push_back(std::move(line));
    }
}

void CTableOverlay::Darken(const GfxRect& r) const {
    if (device) device->Darken(r);
}

namespace {
// Line is private to CTableOverlay, so this free function deduces the list's type instead of
// naming it.
template <typename Lines>
int HeightOf(const Lines& lines) {
    int h = 0;
    for (const auto& l : lines)
        if (l.picture)
            h += l.picture->Height();
    return h;
}
}  // namespace

GfxRect CTableOverlay::IndicatorBand() const {
    if (indicators.empty()) return GfxRect{};
    const int h = HeightOf(indicators) + 2 * MARGIN;
    if (indicatorsAtBottom) return GfxRect{table.left, table.bottom - h, table.right, table.bottom};
    return GfxRect{table.left, table.top, table.right, table.top + h};
}

GfxResult CTableOverlay::Draw() {
    if (!device || table.Width() <= 0)
        return GFX_OK;
    auto heightOf = [](const std::vector<Line>& lines) { return HeightOf(lines); };
    auto drawColumn = [this](const std::vector<Line>& lines, int top, bool centred) {
        for (const Line& l : lines) {
            if (!l.picture)
                continue;
            const int w = l.picture->Width();
            // A line wider than the table is centred on it all the same (cut by nothing).
            const int x = centred ? table.left + (table.Width() - w) / 2 : table.left + MARGIN;
            // Keeps the start of an overwide line on the screen: a table at 10, 100 wide, with a
            // line of 140 gives -10, drawn at 0.
            device->BlitAt(std::max(x, 0), top, l.picture.get());
            top += l.picture->Height();
        }
    };
    if (!indicators.empty()) {
        const GfxRect band = IndicatorBand();
        Darken(band);
        drawColumn(indicators, band.top + MARGIN, false);
    }
    // Drawn after the indicators, so the banner lies on top where the two overlap.
    if (!banner.empty()) {
        // Two margins above the text and two below: 60 pixels of text make a band of 76, starting
        // 162 below the top of a table 400 high.
        const int h = heightOf(banner) + 4 * MARGIN;
        const int top = table.top + (table.Height() - h) / 2;
        Darken(GfxRect{table.left, top, table.right, top + h});
        drawColumn(banner, top + 2 * MARGIN, true);
    }
    return GFX_OK;
}
