// SPDX-License-Identifier: GPL-3.0-or-later
// Table frames and their ornaments, and the skin's buttons.
#include <cmath>

#include "Art.h"

// Paints from back to front, because each Fill composites over what is already there: rim, face,
// header, well, cell lines, then the shadow. Moving a step earlier would let a later one cover it.
// The canvas starts fully transparent, so the corners outside the rounded outline stay uncovered.
Canvas PaintFrame(const Theme& t, const TableSize& s) {
    const int fw = s.FrameWidth(), fh = s.FrameHeight(), b = s.border;
    Canvas c(fw, fh);
    const Box all = c.Bounds();
    const float radius = b * 0.8f + 1;
    const Box outer = all.Inset(0.5f);
    c.Fill(all, RoundRect(outer, radius), Shade(t.frameDark, 0.6f));
    // One pixel further in than the fill before it, which leaves that darker colour showing as a
    // thin rim. The radius shrinks by the same pixel so that both curves stay concentric.
    c.Fill(all, RoundRect(outer.Inset(1), radius - 1), Vertical(outer, t.frameLight, t.frameDark));
    // A brushed band along the middle of the border, lit on top.
    if (b >= 5) {
        // A shape minus its own copy one pixel further in leaves a one-pixel ring. With a border
        // of 10 the ring runs from 4 to 5 pixels inside the canvas edge.
        c.Fill(all, Subtract(RoundRect(outer.Inset(b * 0.35f), radius * 0.7f),
                             RoundRect(outer.Inset(b * 0.35f + 1), radius * 0.6f)),
               Rgba{1, 1, 1, 0.18f});
    }
    // Night themes get a second ring just inside the rim, made by the same subtraction.
    if (t.night) {
        c.Fill(all, Subtract(RoundRect(outer.Inset(1), radius - 1), RoundRect(outer.Inset(2), radius - 2)),
               WithAlpha(t.accent2, 0.75f));
    }
    const Box header{float(b), float(b), float(fw - b), float(b + s.header)};
    c.Fill(all, RoundRect(header, 2), Vertical(header, Shade(t.panel, 1.25f), t.panel));
    c.Fill(all, RoundRect({header.x0, header.y1 - 1, header.x1, header.y1}, 0), WithAlpha(t.accent, 0.7f));
    const Box well{float(b), float(s.GridY()), float(fw - b), float(fh - b)};
    c.Fill(all, RoundRect(well, 1), Vertical(well, Mix(t.well, t.panelEdge, 0.18f), t.well));
    // Faint cell lines so that columns can be counted at a glance.
    const float lineAlpha = s.cell >= 12 ? 0.07f : 0.05f;
    // Six lines part seven columns; the well's own edges need none. Each is centred on a cell
    // boundary: with border 10 and cell 20 the first spans x 29.5 to 30.5.
    for (int k = 1; k < 7; ++k) {
        const float x = well.x0 + k * s.cell;
        c.Fill(well, RoundRect({x - 0.5f, well.y0, x + 0.5f, well.y1}, 0), Rgba{1, 1, 1, lineAlpha});
    }
    // Fourteen lines for fifteen rows, fainter than the columns: 0.07 becomes 0.049.
    for (int k = 1; k < 15; ++k) {
        const float y = well.y0 + k * s.cell;
        c.Fill(well, RoundRect({well.x0, y - 0.5f, well.x1, y + 0.5f}, 0), Rgba{1, 1, 1, lineAlpha * 0.7f});
    }
    // The well is sunk: a shadow under its top edge and down its left side.
    c.Fill(well, RoundRect({well.x0, well.y0, well.x1, well.y0 + 3}, 0),
           Vertical({0, well.y0, 0, well.y0 + 3}, Rgba{0, 0, 0, 0.5f}, Rgba{0, 0, 0, 0}));
    return c;
}

// Up and down pictures are two borders wide and one high, the right one is turned on its side.
// ARROW_LEFT has no triangle here, as the plan uses that entry for the whole frame.
Canvas PaintOrnament(const Theme& t, const TableSize& s, int arrow) {
    const float b = float(s.border);
    const bool across = arrow == ARROW_RIGHT;  // a tall picture on the right border
    Canvas c(across ? s.border : 2 * s.border, across ? 2 * s.border : s.border);
    const Box all = c.Bounds();
    std::vector<std::pair<float, float>> tri;
    // Space kept round the triangle. Border 10 gives 1.5, so the up arrow has its tip at (10, 1.5)
    // and its base from (3, 8.5) to (17, 8.5).
    const float m = std::max(0.5f, b * 0.15f);
    if (arrow == ARROW_UP) tri = {{b, m}, {2 * b - m * 2, b - m}, {m * 2, b - m}};
    if (arrow == ARROW_DOWN) tri = {{b, b - m}, {m * 2, m}, {2 * b - m * 2, m}};
    if (arrow == ARROW_RIGHT) tri = {{b - m, b}, {m, m * 2}, {m, 2 * b - m * 2}};
    const Rgba glow = t.night ? t.accent2 : t.accent;
    c.Fill(all, Polygon(tri), Vertical(all, Shade(glow, 1.3f), Shade(glow, 0.8f)));
    return c;
}

// State 2 is pressed and 3 disabled, the numbers ButtonFile uses; any other value paints the
// normal look. The caption counts for the two wide buttons alone, and null picks a built-in text.
Canvas PaintSkinButton(const Theme& t, TextPainter& text, int button, int state, int w, int h,
                       const char* caption) {
    Canvas c(w, h);
    const Box all = c.Bounds();
    const Box body = all.Inset(0.5f);
    const float radius = std::min(h * 0.3f, 9.0f);
    Rgba base = button == LAUNCH_BUTTON ? (t.night ? t.accent : Hex(0xE8A02A))
                                        : (t.night ? Hex(0x4B3A9A) : Hex(0x2F6FA6));
    // Settled before anything is painted, since rim and face are both shaded from base.
    if (state == 3) base = Hex(0x5A6270);
    const bool pressed = state == 2;
    if (pressed) base = Shade(base, 0.75f);
    c.Fill(all, RoundRect(body, radius), Shade(base, 0.4f));
    const Box face = body.Inset(1.2f);
    // A pressed face turns the gradient round, dark at the top, so that it looks pushed in; the
    // label moves a pixel right and down to match.
    c.Fill(all, RoundRect(face, radius - 1),
           pressed ? Vertical(face, Shade(base, 0.8f), Shade(base, 1.15f))
                   : Vertical(face, Shade(base, 1.35f), Shade(base, 0.8f)));
    if (!pressed && state != 3) {
        const Box gloss{face.x0 + 1, face.y0 + 1, face.x1 - 1, face.Cy()};
        c.Fill(all, RoundRect(gloss, radius - 2), Vertical(gloss, Rgba{1, 1, 1, 0.35f}, Rgba{1, 1, 1, 0.05f}));
    }
    const float shift = pressed ? 1.0f : 0.0f;
    const Rgba ink = state == 3 ? Hex(0xA5ACB8) : Rgba{1, 1, 1, 1};
    const Rgba shadow{0, 0, 0, state == 3 ? 0.2f : 0.5f};
    const Box label = face.Moved(shift, shift);
    if (button == LAUNCH_BUTTON || button == FULLSCREEN_BUTTON) {
        const std::string shown = caption ? caption : button == LAUNCH_BUTTON ? "Start game" : "Full screen";
        // Height 36 gives size 16; at 27 or less the floor of 11 holds.
        const int size = std::max(11, h / 2 - 2);
        text.DrawCentred(c, shown, label, size, true, Solid(ink), shadow);
    } else {
        const bool up = button == TEXTUP_BUTTON || button == PLAYERUP_BUTTON;
        const float cx = label.Cx(), cy = label.Cy(), r = h * 0.22f;
        const std::vector<std::pair<float, float>> tri =
            up ? std::vector<std::pair<float, float>>{{cx, cy - r}, {cx + r * 1.15f, cy + r * 0.7f}, {cx - r * 1.15f, cy + r * 0.7f}}
               : std::vector<std::pair<float, float>>{{cx, cy + r}, {cx - r * 1.15f, cy - r * 0.7f}, {cx + r * 1.15f, cy - r * 0.7f}};
        // The shadow is the same triangle one pixel lower, filled first so that the ink covers all
        // but its lower edge.
        std::vector<std::pair<float, float>> drop = tri;
        for (auto& p : drop) p.second += 1;
        c.Fill(all, Polygon(drop), shadow);
        c.Fill(all, Polygon(tri), ink);
    }
    return c;
}
