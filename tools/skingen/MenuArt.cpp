// SPDX-License-Identifier: GPL-3.0-or-later
// The menu pictures: wide buttons with an icon and the title picture.
#include <cmath>

#include "Art.h"

namespace {

constexpr float PI = 3.14159265f;

// The menus share the default skin's colours.
const Rgba MENU_BASE = Hex(0x2F6FA6);
const Rgba MENU_DARK = Hex(0x0A1B30);
const Rgba MENU_GOLD = Hex(0xF2B33D);

// Returns a shape, not pixels; the caller chooses the ink. Every point is given as a share of r
// from the centre, with y growing downwards, so an icon scales with the button without further
// changes.
Sdf Icon(MenuIcon icon, float cx, float cy, float r) {
    switch (icon) {
        case ICON_PLAY:
            // Reaches further right than left, as a triangle's weight lies near its flat side.
            // With r 12 the side is 6.6 left of cx and the tip 10.2 right, and the corners average
            // one pixel left of cx.
            return Polygon({{cx - r * 0.55f, cy - r * 0.8f}, {cx + r * 0.85f, cy}, {cx - r * 0.55f, cy + r * 0.8f}});
        case ICON_PLAYERS:
            // Two heads over two bodies. The bodies overlap by a tenth of r in the middle, so the
            // union reads as one group.
            return Union(Union(Circle(cx - r * 0.45f, cy - r * 0.35f, r * 0.3f), Circle(cx + r * 0.45f, cy - r * 0.35f, r * 0.3f)),
                         Union(RoundRect({cx - r * 0.95f, cy + r * 0.05f, cx + 0.05f * r, cy + r * 0.8f}, r * 0.3f),
                               RoundRect({cx - 0.05f * r, cy + r * 0.05f, cx + r * 0.95f, cy + r * 0.8f}, r * 0.3f)));
        case ICON_UNPLUG:
            // Two parallel slanted bars that do not meet: their centre lines are about 0.57 r
            // apart and each is 0.2 r thick to either side, which leaves a gap of roughly 0.17 r.
            return Union(Segment(cx - r * 0.9f, cy + r * 0.5f, cx - r * 0.2f, cy - r * 0.2f, r * 0.2f),
                         Segment(cx + r * 0.2f, cy + r * 0.2f, cx + r * 0.9f, cy - r * 0.5f, r * 0.2f));
        case ICON_GEAR: {
            std::vector<std::pair<float, float>> teeth;
            for (int i = 0; i < 16; ++i) {
                // Sixteen points, 22.5 degrees apart, take the outer and inner radius in turn,
                // which makes eight pointed teeth.
                const float a = i * PI / 8, rr = (i % 2) ? r * 0.68f : r * 0.95f;
                teeth.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
            }
            return Subtract(Polygon(teeth), Circle(cx, cy, r * 0.3f));
        }
        case ICON_TROPHY:
            // Cup, stem and foot. The stem begins inside the cup and ends inside the foot, so no
            // seam shows between the parts.
            return Union(Union(Polygon({{cx - r * 0.75f, cy - r * 0.85f}, {cx + r * 0.75f, cy - r * 0.85f},
                                        {cx + r * 0.35f, cy + r * 0.1f}, {cx - r * 0.35f, cy + r * 0.1f}}),
                               Segment(cx, cy, cx, cy + r * 0.6f, r * 0.13f)),
                         RoundRect({cx - r * 0.5f, cy + r * 0.55f, cx + r * 0.5f, cy + r * 0.85f}, r * 0.08f));
        case ICON_EXIT:
            // The cut-out reaches to 0.4 r, past the frame's right side at 0.2 r, so the frame is
            // open there and the arrow leads out through it.
            return Union(Subtract(RoundRect({cx - r * 0.85f, cy - r * 0.85f, cx + r * 0.2f, cy + r * 0.85f}, r * 0.1f),
                                  RoundRect({cx - r * 0.6f, cy - r * 0.6f, cx + r * 0.4f, cy + r * 0.6f}, 0)),
                         Union(Segment(cx - r * 0.25f, cy, cx + r * 0.85f, cy, r * 0.14f),
                               Polygon({{cx + r * 0.95f, cy}, {cx + r * 0.45f, cy - r * 0.45f}, {cx + r * 0.45f, cy + r * 0.45f}})));
        case ICON_HOST:
            return Union(Union(RoundRect({cx - r * 0.8f, cy - r * 0.85f, cx + r * 0.8f, cy - r * 0.35f}, r * 0.12f),
                               RoundRect({cx - r * 0.8f, cy - r * 0.25f, cx + r * 0.8f, cy + r * 0.25f}, r * 0.12f)),
                         RoundRect({cx - r * 0.8f, cy + r * 0.35f, cx + r * 0.8f, cy + r * 0.85f}, r * 0.12f));
        case ICON_JOIN:
            // Here the cut-out stays within the frame, which remains closed. The arrow comes from
            // the left and its tip, at 0.3 r, ends in the hollow.
            return Union(Subtract(RoundRect({cx - r * 0.2f, cy - r * 0.85f, cx + r * 0.85f, cy + r * 0.85f}, r * 0.1f),
                                  RoundRect({cx + r * 0.0f, cy - r * 0.6f, cx + r * 0.6f, cy + r * 0.6f}, 0)),
                         Union(Segment(cx - r * 0.95f, cy, cx + r * 0.1f, cy, r * 0.14f),
                               Polygon({{cx + r * 0.3f, cy}, {cx - r * 0.2f, cy - r * 0.45f}, {cx - r * 0.2f, cy + r * 0.45f}})));
        case ICON_BACK:
            return Union(Segment(cx - r * 0.4f, cy, cx + r * 0.85f, cy, r * 0.16f),
                         Polygon({{cx - r * 0.9f, cy}, {cx - r * 0.25f, cy - r * 0.6f}, {cx - r * 0.25f, cy + r * 0.6f}}));
        case ICON_REPLAY:  // a circle arrow going back round, about a play mark
            // A ring with a 45 degree wedge taken out at the upper left. The arrow head sits at
            // the wedge's lower end and points up into the gap.
            return Union(Union(Subtract(Subtract(Circle(cx, cy, r * 0.9f), Circle(cx, cy, r * 0.68f)),
                                        Polygon({{cx, cy}, {cx - r, cy - r}, {cx - r, cy}})),
                               Polygon({{cx - r * 1.05f, cy - r * 0.05f}, {cx - r * 0.55f, cy - r * 0.05f},
                                        {cx - r * 0.8f, cy - r * 0.5f}})),
                         Polygon({{cx - r * 0.25f, cy - r * 0.4f}, {cx + r * 0.45f, cy}, {cx - r * 0.25f, cy + r * 0.4f}}));
        case ICON_RESUME:  // a bar, then a play mark: carry on where the game stopped
            return Union(RoundRect({cx - r * 0.85f, cy - r * 0.75f, cx - r * 0.5f, cy + r * 0.75f}, r * 0.08f),
                         Polygon({{cx - r * 0.3f, cy - r * 0.8f}, {cx + r * 0.9f, cy}, {cx - r * 0.3f, cy + r * 0.8f}}));
        // PaintMenuButton writes ICON_HELP and ICON_INFO as letters before it would come here.
        default:
            return Circle(cx, cy, 0);  // letters instead (help, about)
    }
}

}  // namespace

// The canvas begins opaque in MENU_DARK, so the corners outside the rounded body have that colour
// instead of being transparent. Disc, icon and text sizes all follow the height; a larger width
// just gives the caption more room.
Canvas PaintMenuButton(TextPainter& text, const std::string& caption, MenuIcon icon, int w, int h) {
    Canvas c(w, h, MENU_DARK);
    const Box all = c.Bounds();
    const Box body = all.Inset(1.5f);
    const float radius = h * 0.3f;
    c.Fill(all, RoundRect(body, radius), Shade(MENU_BASE, 0.45f));
    const Box face = body.Inset(1.5f);
    c.Fill(all, RoundRect(face, radius - 1), Vertical(face, Shade(MENU_BASE, 1.3f), Shade(MENU_BASE, 0.75f)));
    const Box gloss{face.x0 + 2, face.y0 + 1, face.x1 - 2, face.Cy()};
    c.Fill(all, RoundRect(gloss, radius - 2), Vertical(gloss, Rgba{1, 1, 1, 0.32f}, Rgba{1, 1, 1, 0.04f}));

    // The icon sits in a gold disc at the left end.
    const float ir = h * 0.34f, icx = face.x0 + h * 0.5f, icy = face.Cy();
    // The gradient runs over the face, not the disc, so the disc shows its middle part. At height
    // 60 the face is 54 high, and the disc has radius 20.4 with its centre 33 pixels from the left
    // edge.
    c.Fill(all, Circle(icx, icy, ir), Vertical(face, Shade(MENU_GOLD, 1.3f), Shade(MENU_GOLD, 0.75f)));
    c.Fill(all, Subtract(Circle(icx, icy, ir), Circle(icx, icy, ir - 1)), Shade(MENU_GOLD, 0.5f));
    const Rgba ink = Hex(0x1B2A3D);
    if (icon == ICON_HELP || icon == ICON_INFO) {
        const Box disc{icx - ir, icy - ir, icx + ir, icy + ir};
        text.DrawCentred(c, icon == ICON_HELP ? "?" : "i", disc, int(ir * 1.5f), true, Solid(ink), Rgba{0, 0, 0, 0});
    } else {
        // The factor keeps the icon off the disc's rim: a corner 0.85 r out both ways is about 1.2
        // r from the centre, hence three quarters of the disc radius.
        c.Fill(all, Icon(icon, icx, icy, ir * 0.62f), ink);
    }
    // The caption is centred in the space right of the disc, not on the whole button. At 300 by 60
    // that space runs from x 61.4 to 276.6.
    const Box label{icx + ir + 8, face.y0, face.x1 - ir, face.y1};
    text.DrawCentred(c, caption, label, int(h * 0.42f), true, Solid(Rgba{1, 1, 1, 1}), Rgba{0, 0, 0, 0.55f});
    return c;
}

// Paints the panel and its gold outline first, then the blocks, and the words last so that nothing
// covers them.
Canvas PaintTitle(TextPainter& text, int w, int h) {
    Canvas c(w, h, MENU_DARK);
    const Box all = c.Bounds();
    c.Fill(all, RoundRect(all.Inset(1), 12), Vertical(all, Hex(0x1F4F7A), MENU_DARK));
    c.Fill(all, Subtract(RoundRect(all.Inset(1), 12), RoundRect(all.Inset(3), 10)), WithAlpha(MENU_GOLD, 0.8f));

    // Landed blocks in both bottom corners, every colour with its symbol.
    const Theme t = DaylightTheme();
    const int cell = h / 8;
    // Column and row of each block, row 0 at the bottom: three blocks, then two, then one. Column
    // 0 is the one next to the picture's side edge.
    const int stairs[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
    int colour = 0;
    for (int side = 0; side < 2; ++side) {
        for (const auto& [col, row] : stairs) {
            // The right stair mirrors the left. With width 400 and cell 16, column 0 starts at x
            // 12 on the left and at 372 on the right.
            const int x = side == 0 ? 12 + col * cell : w - 12 - (col + 1) * cell;
            // The counter runs on from one side to the other, so the twelve blocks show all seven
            // colours: 0 to 5 on the left, then 6 and 0 to 4 on the right.
            c.Draw(PaintBlock(t, cell, colour++ % 7), x, h - 10 - (row + 1) * cell);
        }
    }
    // The name as large as the width allows.
    const Box word{all.x0 + 16, all.y0 + 6, all.x1 - 16, all.y0 + h * 0.62f};
    // Starts from the box height and shrinks a step at a time until the word fits. It stops at 12
    // even if the word is still too wide.
    int size = int(word.Height() * 0.95f);
    while (size > 12 && text.TextWidth("MIVARA", size, true) > word.Width()) --size;
    // Drawn before the word, so the light lies behind the letters.
    c.Glow(word, RoundRect(word.Inset(word.Height() * 0.3f), 20), WithAlpha(MENU_GOLD, 0.10f), 26);
    text.DrawCentred(c, "MIVARA", word, size, true, Vertical(word, Shade(MENU_GOLD, 1.5f), Shade(MENU_GOLD, 0.7f)),
                     Rgba{0, 0, 0, 0.7f});
    // Sideways the box keeps clear of the stairs, which take 12 pixels and three cells at each
    // end; the extra 0.2 of a cell is the gap.
    const Box tag{all.x0 + 3.2f * cell + 12, word.y1, all.x1 - 3.2f * cell - 12, all.y1 - 3.0f * cell};
    text.DrawCentred(c, "match, cast, outlast", tag, int(h * 0.1f), true, Solid(Hex(0xC9DCEC)),
                     Rgba{0, 0, 0, 0.5f});
    return c;
}
