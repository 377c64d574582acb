// SPDX-License-Identifier: GPL-3.0-or-later
// The game screen's background: sky, panels, wells, captions, the logo and the frame of
// the local table (which sits at the same place in every layout).
#include <cmath>
#include <cstdint>

#include "Art.h"

namespace {

// A small repeatable generator: the same skin comes out of every build.
class Dice {
public:
    // The whole sequence follows from the seed, so one more or one fewer call to Next changes
    // everything drawn after it.
    explicit Dice(uint32_t seed) : state(seed) {}
    float Next() {
        // The unsigned product wraps at 32 bits by definition. The shift drops the low 8 bits, the
        // least random ones in a generator of this kind, and leaves 24, which a float holds
        // exactly; dividing by 2 to the power 24 gives a value from 0 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0f;
    }

private:
    uint32_t state;
};

// Three layers from the back: a soft shadow, the edge colour, and a face inset by one pixel so
// that the edge stays visible as a rim. alpha applies to the edge and the face, not to the shadow.
void Panel(Canvas& c, const Theme& t, const Box& b, float radius, float alpha) {
    c.Glow(b, RoundRect(b, radius), Rgba{0, 0, 0, 0.45f}, 6);
    c.Fill(b, RoundRect(b, radius), WithAlpha(Shade(t.panelEdge, 0.8f), alpha));
    c.Fill(b, RoundRect(b.Inset(1), radius - 1), Vertical(b, WithAlpha(Shade(t.panel, 1.3f), alpha),
                                                          WithAlpha(t.panel, alpha)));
}

// Looks sunken because of the last layer, a dark strip three pixels high just under the top rim
// that fades out downwards. It has to be painted after the face, which would cover it.
void Well(Canvas& c, const Theme& t, const Box& b) {
    c.Fill(b, RoundRect(b, 4), Shade(t.panelEdge, 0.55f));
    c.Fill(b, RoundRect(b.Inset(1), 3), Vertical(b, t.well, Mix(t.well, t.panelEdge, 0.2f)));
    c.Fill(b, RoundRect({b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y0 + 4}, 2),
           Vertical({0, b.y0, 0, b.y0 + 4}, Rgba{0, 0, 0, 0.55f}, Rgba{0, 0, 0, 0}));
}

// Only the top left corner of the box is used; the words are neither centred in it nor fitted to
// its width.
void Caption(Canvas& c, const Theme& t, TextPainter& text, const std::string& words, const Box& b) {
    text.Draw(c, words, b.x0 + 4, b.y0 + 1, t.captionSize, true, Solid(t.textDim));
}

void Sky(Canvas& c, const Theme& t) {
    const Box all = c.Bounds();
    // The shape reaches ten pixels past the canvas on all sides, so its edge falls outside the
    // picture.
    c.Fill(all, RoundRect(all.Inset(-10), 0), Vertical(all, t.skyTop, t.skyBottom));
    Dice dice(t.night ? 0x6E1647u : 0x5EEDu);
    if (t.night) {
        // A faint nebula, then stars of a few sizes.
        for (int i = 0; i < 6; ++i) {
            // Separate declarators are evaluated in order, so x takes the first number and y the
            // second. As arguments of one call their order would be left open, and the picture
            // could differ between builds.
            const float x = dice.Next() * c.Width(), y = dice.Next() * c.Height();
            const float r = 80 + dice.Next() * 160;
            const Rgba tint = i % 2 ? WithAlpha(t.accent, 0.05f) : WithAlpha(t.accent2, 0.045f);
            // The circle is only a seed of radius 1; the visible cloud is its glow, which spreads
            // over r, from 80 to 240 pixels.
            c.Glow({x - r, y - r, x + r, y + r}, Circle(x, y, 1), tint, r);
        }
        for (int i = 0; i < 420; ++i) {
            const float x = dice.Next() * c.Width(), y = dice.Next() * c.Height();
            const float s = dice.Next();
            // About 3 stars in 100 get the largest size, 17 the middle one and 80 the smallest; of
            // 420 stars roughly 13 are large, and those get a glow as well.
            const float r = s > 0.97f ? 1.4f : (s > 0.8f ? 0.9f : 0.55f);
            const Box b{x - 4, y - 4, x + 4, y + 4};
            c.Fill(b, Circle(x, y, r), Rgba{0.9f, 0.92f, 1, 0.35f + 0.6f * dice.Next()});
            if (s > 0.97f) c.Glow(b, Circle(x, y, r), Rgba{0.7f, 0.8f, 1, 0.35f}, 4);
        }
    } else {
        // Soft light from the top left and floating bokeh.
        for (int i = 0; i < 7; ++i) {
            // On a canvas 1000 wide the beams start at -200, 20, 240 and so on to 1120. Each is 70
            // wide and leans to the right by 0.6 of the height, so the first ones begin off the
            // canvas and slant into it.
            const float x0 = -200 + i * c.Width() * 0.22f;
            c.Fill(all, Polygon({{x0, 0}, {x0 + 70, 0}, {x0 + 70 + c.Height() * 0.6f, float(c.Height())},
                                 {x0 + c.Height() * 0.6f, float(c.Height())}}),
                   Vertical(all, Rgba{1, 1, 1, 0.045f}, Rgba{1, 1, 1, 0}));
        }
        for (int i = 0; i < 40; ++i) {
            const float x = dice.Next() * c.Width(), y = dice.Next() * c.Height();
            const float r = 6 + dice.Next() * 26;
            // The box is one pixel larger than the circle on each side, so the rim is not cut off.
            c.Fill({x - r - 1, y - r - 1, x + r + 1, y + r + 1}, Circle(x, y, r),
                   Rgba{0.75f, 0.9f, 1, 0.025f + 0.035f * dice.Next()});
        }
    }
}

void Logo(Canvas& c, const Theme& t, TextPainter& text, const Box& b) {
    const int size = static_cast<int>(b.Height() * 0.72f);
    const std::string word = "MIVARA";
    const Paint gold = Vertical(b, Shade(t.accent, 1.4f), Shade(t.accent, 0.8f));
    text.DrawCentred(c, word, b, size, true, gold, Rgba{0, 0, 0, 0.6f});
}

}  // namespace

// Paints from back to front, and the order counts: the panels are translucent and tint the sky
// behind them, and wells and captions lie on their panel. The positions come from the plan, the
// canvas size and the colours from the theme.
Canvas PaintBackground(const Theme& t, TextPainter& text, const ScreenPlan& p) {
    Canvas c(t.screenW, t.screenH);
    Sky(c, t);

    // The opponents' area, with the name of the game as a watermark for solo play.
    Panel(c, t, p.opponents, 10, 0.55f);
    // The lettering grows with the panel: a width of 520 gives size 100.
    const int mark = static_cast<int>(p.opponents.Width() / 5.2f);
    text.DrawCentred(c, "MIVARA", p.opponents, mark, true, Solid(Rgba{1, 1, 1, 0.05f}), Rgba{0, 0, 0, 0.0f});

    Panel(c, t, p.sidePanel.Inset(-2), 8, 0.85f);
    Logo(c, t, text, p.logo);
    Caption(c, t, text, "NEXT", p.nextCaption);
    Well(c, t, p.nextWell);
    Caption(c, t, text, "SCORE", p.scoreCaption);
    Well(c, t, p.scoreWell);
    Caption(c, t, text, "CREDIT", p.creditCaption);
    Well(c, t, p.creditWell);
    Caption(c, t, text, "SPELLS", p.spellCaption);
    Well(c, t, p.spellWell);

    // The frame is a canvas of its own, copied in at whole pixels; the casts drop any fraction of
    // the position.
    c.Draw(PaintFrame(t, t.sizes[SIZE_BIG]), int(p.localFrame.x0), int(p.localFrame.y0));

    Panel(c, t, p.chatPanel, 8, 0.85f);
    Well(c, t, p.chatEntry);
    // An accent line one pixel high along the bottom of the entry, drawn after the well so that it
    // stays on top.
    c.Fill(p.chatEntry, RoundRect({p.chatEntry.x0 + 3, p.chatEntry.y1 - 2, p.chatEntry.x1 - 3, p.chatEntry.y1 - 1}, 0),
           WithAlpha(t.accent2, 0.6f));
    Panel(c, t, p.playersPanel, 8, 0.85f);
    Caption(c, t, text, "PLAYERS", p.playersCaption);
    return c;
}
