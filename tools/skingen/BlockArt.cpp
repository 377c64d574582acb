// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks and special pieces: bevelled, lit from the top left, with a symbol per colour.
#include <cmath>

#include "Art.h"

namespace {

constexpr float PI = 3.14159265f;

// The weights add up to 1, so components from 0 to 1 give a brightness from 0 to 1, the scale that
// the 0.55 limit in PaintBlock is set on.
float Luma(const Rgba& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Gives the outline in order, outer and inner corners in turn, starting straight up because y
// grows downwards. Five points make ten corners 36 degrees apart; inner is the share of r at which
// the inner ones lie.
std::vector<std::pair<float, float>> Star(float cx, float cy, float r, float inner, int points) {
    std::vector<std::pair<float, float>> v;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = -PI / 2 + i * PI / points;
        const float rr = (i % 2 == 0) ? r : r * inner;
        v.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    return v;
}

// The rounded body of a block: a light top-left bevel, a dark bottom-right one, a face
// with a soft vertical gradient and, on larger blocks, a gloss over the upper half.
void PaintBody(Canvas& c, const Theme& t, int cell, const Rgba& base) {
    const Box all = c.Bounds();
    const Box body = all.Inset(0.5f);
    // The lower limits keep a rounded corner and a bevel on tiny blocks. A cell of 24 gets a
    // radius of 3.84 and a bevel of 3; a cell of 5 would get 0.8 and gets 1.
    const float radius = std::max(1.0f, cell * 0.16f);
    const float bevel = std::max(1.0f, std::round(cell * 0.12f));
    c.Fill(all, RoundRect(body, radius), Shade(base, 0.45f));
    const Rgba light = Shade(base, t.night ? 1.45f : 1.55f), dark = Shade(base, 0.6f);
    const float cx = body.Cx(), cy = body.Cy();
    // Splits the block along its diagonal: the factor is 0.5 at the centre and passes from 0 to 1
    // within a narrow band there, so the upper left is light and the lower right dark. The face
    // painted next hides all of this but the rim.
    c.Fill(all, RoundRect(body.Inset(std::min(1.0f, bevel * 0.5f)), radius),
           [=](float x, float y) { return Mix(light, dark, ((x - cx) + (y - cy)) / 2.0f + 0.5f); });
    const Box face = body.Inset(bevel);
    c.Fill(all, RoundRect(face, std::max(0.5f, radius - bevel * 0.5f)),
           Vertical(face, Shade(base, 1.18f), Shade(base, 0.82f)));
    if (cell >= 12) {
        // The circle's centre lies 0.9 face heights above the face and its radius is 1.35, so the
        // gloss reaches 0.45 of the way down in the middle and less towards the sides.
        const Sdf gloss = Intersect(RoundRect(face, radius * 0.6f),
                                    Circle(face.Cx(), face.y0 - face.Height() * 0.9f,
                                           face.Height() * 1.35f));
        c.Fill(all, gloss, Vertical(face, Rgba{1, 1, 1, t.night ? 0.30f : 0.42f}, Rgba{1, 1, 1, 0.04f}));
    }
    if (t.night && cell >= 12) {  // the night blocks glow along their inner edge
        // Taking a face inset by 1.2 from the full face leaves a thin ring, and only that ring is
        // brightened.
        c.Fill(all, Subtract(RoundRect(face, radius * 0.6f), RoundRect(face.Inset(1.2f), radius * 0.5f)),
               WithAlpha(Shade(base, 1.7f), 0.55f));
    }
}

}  // namespace

// Returns only the shape, so that a caller can paint it more than once, as PaintBlock does for the
// engraved look. Colour 6 has no case of its own: it and any value outside 0 to 5 give the star.
Sdf BlockSymbol(int colour, float cx, float cy, float r) {
    switch (colour) {
        case 0:
            return Circle(cx, cy, r * 0.78f);
        case 1:
            return Polygon({{cx, cy - r}, {cx + r * 0.98f, cy + r * 0.72f}, {cx - r * 0.98f, cy + r * 0.72f}});
        case 2: {
            const Box outer{cx - r * 0.78f, cy - r * 0.78f, cx + r * 0.78f, cy + r * 0.78f};
            // The outer square reaches 0.78 r from the centre and the hole 0.38 r, which leaves
            // walls 0.4 r thick.
            return Subtract(RoundRect(outer, r * 0.12f), RoundRect(outer.Inset(r * 0.4f), r * 0.05f));
        }
        case 3:
            return Polygon({{cx, cy - r}, {cx + r * 0.85f, cy}, {cx, cy + r}, {cx - r * 0.85f, cy}});
        case 4: {
            const float a = r * 0.72f, w = r * 0.24f;
            return Union(Segment(cx - a, cy - a, cx + a, cy + a, w), Segment(cx - a, cy + a, cx + a, cy - a, w));
        }
        case 5: {
            const float a = r * 0.9f, w = r * 0.26f;
            return Union(Segment(cx - a, cy, cx + a, cy, w), Segment(cx, cy - a, cx, cy + a, w));
        }
        default:
            // A star standing on two tips reaches 1.02 r above its centre but only about 0.83 r
            // below it; moving it down by 0.06 r makes it look centred.
            return Polygon(Star(cx, cy + r * 0.06f, r * 1.02f, 0.45f, 5));
    }
}

// The colour indexes the theme's table without a check, so it must be one the theme has.
Canvas PaintBlock(const Theme& t, int cell, int colour) {
    Canvas c(cell, cell, t.well);
    const Rgba base = Hex(t.blockColours[colour]);
    PaintBody(c, t, cell, base);
    // Small cells give the symbol a larger share so that it stays readable: r is 6.72 for a cell
    // of 24 and 3.3 for a cell of 10.
    const float cx = cell / 2.0f, cy = cell / 2.0f, r = cell * (cell >= 12 ? 0.28f : 0.33f);
    // Symbols are engraved: dark on the light colours, light on the dark ones.
    const bool lightBase = Luma(base) > 0.55f;
    const Rgba ink = lightBase ? Shade(base, 0.32f) : Rgba{1, 1, 1, 0.92f};
    const Rgba edge = lightBase ? Rgba{1, 1, 1, 0.55f} : Rgba{0, 0, 0, 0.45f};
    const float drop = std::max(0.6f, cell / 20.0f);
    // The shifted copy must come first: the ink then covers all of it but a thin edge at the lower
    // right. In a cell of 24 the shift is 1.2 pixels; below 12 there is no room for it.
    if (cell >= 12) c.Fill(c.Bounds(), BlockSymbol(colour, cx + drop, cy + drop, r), edge);
    c.Fill(c.Bounds(), BlockSymbol(colour, cx, cy, r), ink);
    return c;
}

// All the pieces share one metal body, so they stand apart from the coloured blocks, and the
// picture goes on top. Any value other than 0, 1 or 2 gives the acid drop.
Canvas PaintSpecial(const Theme& t, int cell, int special) {
    Canvas c(cell, cell, t.well);
    const Rgba metal = t.night ? Hex(0x3B3566) : Hex(0x4A5568);
    PaintBody(c, t, cell, metal);
    const Box all = c.Bounds();
    const float cx = cell / 2.0f, cy = cell / 2.0f, r = cell * 0.3f;
    switch (special) {
        case 0:  // small bomb
        case 2: {  // maxi bomb: bigger and red-hot, with a warning mark
            const bool maxi = special == 2;
            const float br = maxi ? r * 1.12f : r * 0.86f;
            // The ball sits below the middle of the cell to leave room for the fuse and the spark
            // above it.
            const float by = cy + r * 0.18f;
            const Rgba shell = maxi ? Hex(0xB71C1C) : Hex(0x1A1A22);
            c.Fill(all, Circle(cx, by, br),
                   [=](float x, float y) {
                       // The distance from a highlight up and to the left of the centre, scaled by
                       // 1.6 radii. It is 0 at the highlight and about 0.93 at the far rim, so the
                       // shading runs over the whole ball without a visible step.
                       const float d = std::hypot(x - (cx - br * 0.35f), y - (by - br * 0.35f)) / (br * 1.6f);
                       return Mix(Shade(shell, 2.2f), shell, d);
                   });
            c.Fill(all, Segment(cx + br * 0.5f, by - br * 0.8f, cx + br * 0.95f, by - br * 1.3f,
                                std::max(0.5f, cell / 24.0f)),
                   Hex(0xC9B18A));
            // Painted after the fuse, so the spark covers the fuse's upper end.
            c.Fill(all, Circle(cx + br * 1.0f, by - br * 1.38f, std::max(0.8f, cell * 0.07f)), Hex(0xFFE066));
            if (maxi && cell >= 12) {
                c.Fill(all, Segment(cx, by - br * 0.5f, cx, by + br * 0.15f, cell * 0.05f), Hex(0xFFF3C4));
                c.Fill(all, Circle(cx, by + br * 0.45f, cell * 0.05f), Hex(0xFFF3C4));
            }
            break;
        }
        case 1: {  // colour remover: the seven colours swept away by a white band
            // Each wedge spans a seventh of the circle, about 51 degrees, starting at the top. The
            // extra corner halfway along its outer side brings the rim closer to a circle than one
            // straight line would.
            for (int i = 0; i < 7; ++i) {
                const float a0 = -PI / 2 + i * 2 * PI / 7, a1 = a0 + 2 * PI / 7;
                c.Fill(all, Polygon({{cx, cy},
                                     {cx + std::cos(a0) * r * 1.25f, cy + std::sin(a0) * r * 1.25f},
                                     {cx + std::cos((a0 + a1) / 2) * r * 1.25f, cy + std::sin((a0 + a1) / 2) * r * 1.25f},
                                     {cx + std::cos(a1) * r * 1.25f, cy + std::sin(a1) * r * 1.25f}}),
                       Hex(t.blockColours[i]));
            }
            // The white disc and band have to follow the wedges, since they are meant to cover
            // them.
            c.Fill(all, Circle(cx, cy, r * 0.42f), Rgba{1, 1, 1, 0.95f});
            c.Fill(all, Segment(cx - r * 1.2f, cy + r * 1.2f, cx + r * 1.2f, cy - r * 1.2f, std::max(0.6f, cell * 0.05f)),
                   Rgba{1, 1, 1, 0.9f});
            break;
        }
        default: {  // acid rain: a green drop
            // A circle joined with a triangle whose base lies inside it, so no seam shows. The
            // shape runs from 1.25 r above the centre to 1.15 r below it, the same span that the
            // colour gradient is given.
            const Sdf drop = Union(Circle(cx, cy + r * 0.35f, r * 0.8f),
                                   Polygon({{cx, cy - r * 1.25f}, {cx + r * 0.72f, cy + r * 0.05f}, {cx - r * 0.72f, cy + r * 0.05f}}));
            c.Fill(all, drop, Vertical(Box{cx - r, cy - r * 1.25f, cx + r, cy + r * 1.15f}, Hex(0xC6FF6B), Hex(0x2E9E2E)));
            if (cell >= 12) c.Fill(all, Circle(cx - r * 0.3f, cy + r * 0.2f, r * 0.2f), Rgba{1, 1, 1, 0.7f});
            break;
        }
    }
    return c;
}
