// SPDX-License-Identifier: GPL-3.0-or-later
// Spell blocks: the colour's bevelled body with a symbol of the spell itself, white on a
// dark disc so that it reads on every colour and at every size.
#include <cmath>

#include "Art.h"
#include "SpellCatalogue.h"

namespace {

constexpr float PI = 3.14159265f;

Sdf Ring(float cx, float cy, float r, float width) {
    return Subtract(Circle(cx, cy, r), Circle(cx, cy, r - width));
}

// A bar across the symbol, thick w, at height y.
Sdf Bar(float cx, float y, float half, float w) {
    return Segment(cx - half, y, cx + half, y, w);
}

Sdf Plus(float cx, float cy, float a, float w) {
    return Union(Segment(cx - a, cy, cx + a, cy, w), Segment(cx, cy - a, cx, cy + a, w));
}

Sdf Drop(float cx, float cy, float r) {
    return Union(
        Circle(cx, cy + r * 0.3f, r * 0.62f),
        Polygon({{cx, cy - r}, {cx + r * 0.58f, cy + r * 0.1f}, {cx - r * 0.58f, cy + r * 0.1f}}));
}

Sdf Bomb(float cx, float cy, float r, float w) {
    return Union(Circle(cx - r * 0.1f, cy + r * 0.15f, r * 0.72f),
                 Segment(cx + r * 0.35f, cy - r * 0.4f, cx + r * 0.8f, cy - r * 0.85f, w));
}

Sdf Stars(float cx, float cy, float r, float inner, int points) {
    std::vector<std::pair<float, float>> v;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = -PI / 2 + i * PI / points;
        const float rr = (i % 2 == 0) ? r : r * inner;
        v.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    return Polygon(v);
}

Sdf Heart(float cx, float cy, float r) {
    return Union(Union(Circle(cx - r * 0.42f, cy - r * 0.25f, r * 0.46f),
                       Circle(cx + r * 0.42f, cy - r * 0.25f, r * 0.46f)),
                 Polygon({{cx - r * 0.86f, cy - r * 0.1f},
                          {cx + r * 0.86f, cy - r * 0.1f},
                          {cx, cy + r * 0.85f}}));
}

}  // namespace

Sdf SpellSymbol(int kind, float cx, float cy, float r) {
    const float w = std::max(0.55f, r * 0.16f);  // half thickness of a stroke
    switch (static_cast<SpellKind>(kind)) {
        case SpellKind::ADD_ROW:  // Add row: a plus over a row
            return Union(Plus(cx, cy - r * 0.3f, r * 0.5f, w),
                         Bar(cx, cy + r * 0.65f, r * 0.8f, w));
        case SpellKind::REMOVE_ROW:  // Remove row: a minus over a row
            return Union(Bar(cx, cy - r * 0.3f, r * 0.5f, w), Bar(cx, cy + r * 0.65f, r * 0.8f, w));
        case SpellKind::SMALL_BOMB:  // Small bomb
            return Bomb(cx, cy, r * 0.75f, w * 0.8f);
        case SpellKind::MIRROR:  // Mirror: two halves facing each other across a line
            return Union(Union(Polygon({{cx - r * 0.2f, cy - r * 0.6f},
                                        {cx - r * 0.2f, cy + r * 0.6f},
                                        {cx - r * 0.9f, cy}}),
                               Polygon({{cx + r * 0.2f, cy - r * 0.6f},
                                        {cx + r * 0.2f, cy + r * 0.6f},
                                        {cx + r * 0.9f, cy}})),
                         Segment(cx, cy - r * 0.9f, cx, cy + r * 0.9f, w * 0.6f));
        case SpellKind::MILK_SHAKE:  // Milk shake: a zigzag
            return Union(
                Union(Segment(cx - r * 0.8f, cy + r * 0.3f, cx - r * 0.3f, cy - r * 0.4f, w),
                      Segment(cx - r * 0.3f, cy - r * 0.4f, cx + r * 0.2f, cy + r * 0.4f, w)),
                Segment(cx + r * 0.2f, cy + r * 0.4f, cx + r * 0.8f, cy - r * 0.3f, w));
        case SpellKind::LUNAR_GRAVITY:  // Lunar gravity: a crescent
            return Subtract(Circle(cx, cy, r * 0.85f),
                            Circle(cx + r * 0.4f, cy - r * 0.2f, r * 0.7f));
        case SpellKind::MARS_GRAVITY:  // Mars gravity: a heavy arrow down
            return Union(Segment(cx, cy - r * 0.85f, cx, cy + r * 0.1f, w * 1.3f),
                         Polygon({{cx - r * 0.7f, cy}, {cx + r * 0.7f, cy}, {cx, cy + r * 0.9f}}));
        case SpellKind::LSD:  // LSD: arrows swapped
            return Union(
                Union(
                    Segment(cx - r * 0.7f, cy - r * 0.35f, cx + r * 0.5f, cy - r * 0.35f, w * 0.8f),
                    Polygon({{cx + r * 0.9f, cy - r * 0.35f},
                             {cx + r * 0.35f, cy - r * 0.8f},
                             {cx + r * 0.35f, cy + r * 0.1f}})),
                Union(Segment(cx + r * 0.7f, cy + r * 0.4f, cx - r * 0.5f, cy + r * 0.4f, w * 0.8f),
                      Polygon({{cx - r * 0.9f, cy + r * 0.4f},
                               {cx - r * 0.35f, cy - r * 0.05f},
                               {cx - r * 0.35f, cy + r * 0.85f}})));
        case SpellKind::REMOVE_POWERS: {  // Remove 5 powers: five dots struck out
            Sdf dots = Circle(cx, cy, r * 0.18f);
            for (int i = 0; i < 4; ++i) {
                const float dx = (i % 2 ? 1 : -1) * r * 0.55f, dy = (i < 2 ? -1 : 1) * r * 0.55f;
                dots = Union(dots, Circle(cx + dx, cy + dy, r * 0.18f));
            }
            return Union(dots, Segment(cx - r * 0.85f, cy + r * 0.85f, cx + r * 0.85f,
                                       cy - r * 0.85f, w * 0.7f));
        }
        case SpellKind::RAIN:  // Rain: three drops
            return Union(Union(Drop(cx - r * 0.5f, cy - r * 0.3f, r * 0.45f),
                               Drop(cx + r * 0.5f, cy - r * 0.3f, r * 0.45f)),
                         Drop(cx, cy + r * 0.45f, r * 0.45f));
        case SpellKind::COLOUR_REMOVER:  // Colour remover: a ring with a slash
            return Union(Ring(cx, cy, r * 0.8f, w * 1.2f),
                         Segment(cx - r * 0.6f, cy + r * 0.6f, cx + r * 0.6f, cy - r * 0.6f, w));
        case SpellKind::MAXI_BOMB:  // Maxi bomb
            return Bomb(cx, cy, r, w);
        case SpellKind::ACID_RAIN:  // Acid rain: one big drop
            return Drop(cx, cy, r * 0.95f);
        case SpellKind::RANDOM_START: {  // Random start: a die
            const Box die{cx - r * 0.8f, cy - r * 0.8f, cx + r * 0.8f, cy + r * 0.8f};
            return Subtract(RoundRect(die, r * 0.2f),
                            Union(Union(Circle(cx - r * 0.4f, cy - r * 0.4f, r * 0.16f),
                                        Circle(cx, cy, r * 0.16f)),
                                  Circle(cx + r * 0.4f, cy + r * 0.4f, r * 0.16f)));
        }
        case SpellKind::CRAZY_BLOCKS:  // Crazy bloX: a lightning bolt
            return Polygon({{cx + r * 0.2f, cy - r},
                            {cx - r * 0.6f, cy + r * 0.1f},
                            {cx - r * 0.05f, cy + r * 0.1f},
                            {cx - r * 0.25f, cy + r},
                            {cx + r * 0.6f, cy - r * 0.15f},
                            {cx + r * 0.05f, cy - r * 0.15f}});
        case SpellKind::ADD_FOUR_ROWS:  // Add 4 rows: four rows and a plus
            return Union(Plus(cx - r * 0.45f, cy - r * 0.45f, r * 0.35f, w * 0.8f),
                         Union(Union(Bar(cx + r * 0.35f, cy - r * 0.6f, r * 0.45f, w * 0.6f),
                                     Bar(cx + r * 0.35f, cy - r * 0.2f, r * 0.45f, w * 0.6f)),
                               Union(Bar(cx, cy + r * 0.25f, r * 0.8f, w * 0.6f),
                                     Bar(cx, cy + r * 0.65f, r * 0.8f, w * 0.6f))));
        case SpellKind::REMOVE_FOUR_ROWS:  // Remove 4 rows: four rows and a minus
            return Union(Bar(cx - r * 0.45f, cy - r * 0.45f, r * 0.35f, w * 0.8f),
                         Union(Union(Bar(cx + r * 0.35f, cy - r * 0.6f, r * 0.45f, w * 0.6f),
                                     Bar(cx + r * 0.35f, cy - r * 0.2f, r * 0.45f, w * 0.6f)),
                               Union(Bar(cx, cy + r * 0.25f, r * 0.8f, w * 0.6f),
                                     Bar(cx, cy + r * 0.65f, r * 0.8f, w * 0.6f))));
        case SpellKind::HELP:  // Help: a heart
            return Heart(cx, cy, r * 0.9f);
        case SpellKind::VORTEX:  // Vortex: rings round a centre
            return Union(Union(Ring(cx, cy, r * 0.9f, w * 0.8f), Ring(cx, cy, r * 0.5f, w * 0.8f)),
                         Circle(cx, cy, r * 0.16f));
        case SpellKind::XTASY:  // Xtasy: an eight-pointed star
            return Stars(cx, cy, r * 0.95f, 0.45f, 8);
        default:  // Meteorit: a ball with its trail
            return Union(
                Circle(cx + r * 0.3f, cy + r * 0.3f, r * 0.45f),
                Union(
                    Segment(cx - r * 0.9f, cy - r * 0.3f, cx + r * 0.1f, cy + r * 0.2f, w * 0.6f),
                    Segment(cx - r * 0.3f, cy - r * 0.9f, cx + r * 0.2f, cy + r * 0.1f, w * 0.6f)));
    }
}

Canvas PaintSpellBlock(const Theme& t, int cell, int kind) {
    // The colour's block, its symbol covered by a dark disc carrying the spell's.
    Canvas c = PaintBlock(t, cell, kind % 7);
    const float cx = cell / 2.0f, cy = cell / 2.0f;
    c.Fill(c.Bounds(), Circle(cx, cy, cell * 0.40f), Rgba{0.05f, 0.06f, 0.12f, 0.88f});
    c.Fill(c.Bounds(), Ring(cx, cy, cell * 0.41f, std::max(0.6f, cell * 0.04f)),
           Hex(t.night ? 0xC9A2FF : 0xF4C95D));
    c.Fill(c.Bounds(), SpellSymbol(kind, cx, cy, cell * 0.30f), Rgba{1, 1, 1, 0.97f});
    return c;
}
