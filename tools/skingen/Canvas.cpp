/*
 * Draws antialiased shapes on a canvas of floating-point pixels and saves it as a 24-bit bitmap. A
 * shape is a function giving the distance from a point to its outline, negative inside, and a
 * paint is a function giving the colour at a point. Fill and Glow sample shapes at pixel centres,
 * turn distance into coverage and pass it to Blend, which does the compositing for Draw too. Later
 * calls therefore cover earlier ones. Colours are kept unmultiplied by alpha until SaveBmp
 * flattens them.
 */
#include "Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {
// The argument order matters: a NaN compares false and comes out as 0. Polygon and Segment rely on
// this when an edge has no length and they divide 0 by 0.
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
}  // namespace

Rgba Hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
            alpha};
}

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    t = Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Rgba Shade(const Rgba& c, float f) {
    if (f <= 1.0f) return {c.r * f, c.g * f, c.b * f, c.a};
    return Mix(c, Rgba{1, 1, 1, c.a}, f - 1.0f);
}

Rgba WithAlpha(const Rgba& c, float a) { return {c.r, c.g, c.b, a}; }

// The point is folded into one quadrant and measured against the box shrunk by the radius. For a
// 10 x 10 box with radius 2 the centre gives -3 - 2 = -5.
Sdf RoundRect(const Box& b, float radius) {
    return [b, radius](float x, float y) {
        const float hx = b.Width() * 0.5f - radius, hy = b.Height() * 0.5f - radius;
        const float qx = std::fabs(x - b.Cx()) - hx, qy = std::fabs(y - b.Cy()) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf Polygon(std::vector<std::pair<float, float>> v) {
    return [v](float x, float y) {
        float d = INFINITY;
        bool inside = false;
        // j trails i, starting at the last corner, so the outline closes itself. With no corners
        // the loop does not run and the infinite distance paints nothing.
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
            const float wx = x - v[i].first, wy = y - v[i].second;
            const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            const bool up = v[i].second <= y, upNext = v[j].second <= y;
            if (up != upNext) {
                const float cross = ex * wy - ey * wx;
                // Flips for each edge that crosses the point's row to its left, so corners may run
                // in either direction. The <= tests count a shared corner once.
                if ((cross > 0) == upNext) inside = !inside;
            }
        }
        return inside ? -d : d;
    };
}

// Clamping t gives round ends, and equal end points give a disc.
Sdf Segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
        const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        return std::hypot(wx - ex * t, wy - ey * t) - halfWidth;
    };
}

Sdf Union(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside, so what is left is a without b.
    return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Intersect(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf Grow(Sdf a, float d) {
    return [a, d](float x, float y) { return a(x, y) - d; };
}

Paint Vertical(const Box& b, Rgba top, Rgba bottom) {
    // The minimum height of 1 avoids dividing by zero. Outside the box Mix clamps to the end
    // colours.
    return [=](float, float y) { return Mix(top, bottom, (y - b.y0) / std::max(1.0f, b.Height())); };
}
Paint Solid(Rgba c) {
    return [c](float, float) { return c; };
}

Canvas::Canvas(int w, int h, Rgba fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

// Pixels off the canvas are skipped, so callers may pass any position. Dividing by outA gives back
// the unmultiplied colour: half-covering white over opaque black gives grey 0.5, over a clear
// pixel it stays white with alpha 0.5.
void Canvas::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    Rgba& d = At(x, y);
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

void Canvas::Fill(const Box& area, const Sdf& shape, const Paint& paint, float opacity) {
    const int x0 = std::max(0, int(std::floor(area.x0))), x1 = std::min(width, int(std::ceil(area.x1)));
    const int y0 = std::max(0, int(std::floor(area.y0))), y1 = std::min(height, int(std::ceil(area.y1)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The edge fades over one pixel: distance -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
            // An area tighter than the shape plus half a pixel cuts it off.
            const float coverage = Clamp01(0.5f - shape(px, py));
            if (coverage > 0) Blend(x, y, paint(px, py), coverage * opacity);
        }
    }
}

void Canvas::Glow(const Box& area, const Sdf& shape, const Rgba& colour, float spread) {
    const Box a = area.Inset(-spread);
    const int x0 = std::max(0, int(std::floor(a.x0))), x1 = std::min(width, int(std::ceil(a.x1)));
    const int y0 = std::max(0, int(std::floor(a.y0))), y1 = std::min(height, int(std::ceil(a.y1)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d = shape(x + 0.5f, y + 0.5f);
            if (d <= 0 || d >= spread) continue;
            const float t = 1 - d / spread;
            // Squared falloff: with spread 6, a pixel 3 away gets 0.25 of the colour's alpha.
            Blend(x, y, colour, t * t);
        }
    }
}

void Canvas::Draw(const Canvas& other, int x, int y) {
    for (int j = 0; j < other.height; ++j) {
        for (int i = 0; i < other.width; ++i) Blend(x + i, y + j, other.At(i, j), 1.0f);
    }
}

bool Canvas::SaveBmp(const std::string& path, const Rgba* key, Rgba matte) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_BGR24);
    if (!s) return false;
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    for (int y = 0; y < height; ++y) {
        // Rows are found by pitch, since SDL may pad them beyond 3 * width bytes.
        Uint8* row = static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < width; ++x) {
            const Rgba& p = At(x, y);
            Uint8 r, g, b;
            // The bitmap stores no alpha, so with a key the edge is cut at one half; softer pixels
            // above that are mixed with the matte.
            if (key && p.a < 0.5f) {
                r = byte(key->r), g = byte(key->g), b = byte(key->b);
            } else {
                const Rgba c = Mix(matte, Rgba{p.r, p.g, p.b, 1}, p.a);
                r = byte(c.r), g = byte(c.g), b = byte(c.b);
                // A painted pixel must never turn transparent by matching the key.
                if (key && r == byte(key->r) && g == byte(key->g) && b == byte(key->b)) {
                    // At 255 green steps down, as adding 1 would wrap to 0.
                    g = static_cast<Uint8>(g == 255 ? 254 : g + 1);
                }
            }
            row[3 * x + 0] = b;  // BGR24 in memory order
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
