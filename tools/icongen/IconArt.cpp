/*
 * Turns one fixed table of rounded rectangles into the icon, as RGBA pixels or as SVG text.
 * RenderIcon walks the table for 16 sample points per pixel, asking Inside whether a shape covers
 * the point and ShapeColour for its colour there; IconSvg writes the same table as gradients and
 * rectangles. Table order is painting order in both, so a later shape covers an earlier one. The
 * light on blocks exists twice, in ShapeColour and as an SVG gradient, and the two must change
 * together.
 */
#include "IconArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t RIM = 0xe8b54aff, RIM_DARK = 0x9a6a1cff;
constexpr uint32_t TILE_TOP = 0x24357fff, TILE_BOTTOM = 0x0f1740ff;

// The table places these 12-unit blocks 13 units apart, as at x 5, 18 and 31, which leaves a gap
// of one unit.
IconShape Block(float x, float y, uint32_t top, uint32_t bottom) {
    return {x, y, 12.0f, 12.0f, 2.5f, top, bottom, true};
}

// Inside a rounded rectangle?
bool Inside(const IconShape& s, float px, float py) {
    const float r = s.radius;
    // The nearest point of the rectangle shrunk by the radius on each side; being within one
    // radius of it rounds just the corners. For the block at 27, 6 the point (27.2, 6.2) is
    // measured from (29.5, 8.5): 5.29 + 5.29 = 10.58 exceeds 2.5 * 2.5 = 6.25, so it is outside.
    // std::clamp needs low <= high, so a radius may be at most half the shorter side.
    const float cx = std::clamp(px, s.x + r, s.x + s.w - r);
    const float cy = std::clamp(py, s.y + r, s.y + s.h - r);
    if (px < s.x || px > s.x + s.w || py < s.y || py > s.y + s.h) return false;
    const float dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= r * r;
}

float Channel(uint32_t colour, int shift) { return ((colour >> shift) & 0xff) / 255.0f; }

// The shape's colour at a point: its gradient, lit on the upper part for blocks.
void ShapeColour(const IconShape& s, float py, float rgba[4]) {
    const float t = std::clamp((py - s.y) / s.h, 0.0f, 1.0f);
    for (int c = 0; c < 4; ++c) {
        const int shift = 24 - 8 * c;
        rgba[c] = Channel(s.top, shift) * (1 - t) + Channel(s.bottom, shift) * t;
    }
    // Mixes towards white: 35% at the top edge, 17.5% at t = 0.225, nothing from t = 0.45 on.
    // Alpha stays as it is.
    if (s.highlight && t < 0.45f) {
        const float light = 0.35f * (1 - t / 0.45f);
        for (int c = 0; c < 3; ++c) rgba[c] += (1 - rgba[c]) * light;
    }
}

std::string Hex(uint32_t colour) {
    // Seven characters and the terminating zero fit exactly; the shift below drops the alpha byte.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", colour >> 8);
    return text;
}

}  // namespace

const std::vector<IconShape>& IconShapes() {
    static const std::vector<IconShape> shapes = {
        {1, 1, 46, 46, 9, RIM, RIM_DARK, false},
        {3, 3, 42, 42, 7.5f, TILE_TOP, TILE_BOTTOM, false},
        // The falling piece: red over gold.
        Block(27, 6, 0xff5a4eff, 0xb3221aff),
        Block(27, 19, 0xffd54aff, 0xc58a10ff),
        // The line of three that is about to go.
        Block(5, 32, 0x6ee86aff, 0x1f9a2aff),
        Block(18, 32, 0x6ee86aff, 0x1f9a2aff),
        Block(31, 32, 0x6ee86aff, 0x1f9a2aff),
    };
    return shapes;
}

std::vector<uint8_t> RenderIcon(int size) {
    constexpr int SAMPLES = 4;  // per axis
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    const float scale = ICON_UNITS / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const float px = (x + (sx + 0.5f) / SAMPLES) * scale;
                    const float py = (y + (sy + 0.5f) / SAMPLES) * scale;
                    float out[4] = {0, 0, 0, 0};  // premultiplied
                    for (const IconShape& s : IconShapes()) {
                        if (!Inside(s, px, py)) continue;
                        float c[4];
                        ShapeColour(s, py, c);
                        for (int k = 0; k < 3; ++k) out[k] = c[k] * c[3] + out[k] * (1 - c[3]);
                        out[3] = c[3] + out[3] * (1 - c[3]);
                    }
                    for (int k = 0; k < 4; ++k) sum[k] += out[k];
                }
            }
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            const float alpha = sum[3] / (SAMPLES * SAMPLES);
            for (int k = 0; k < 3; ++k) {
                // Dividing by the summed alpha, not by 16, keeps edge pixels from darkening: with
                // 4 of 16 samples covered by one opaque colour, the pixel keeps that colour and
                // gets alpha 0.25, stored as 64. A pixel that no shape touches would divide by
                // zero.
                const float value = alpha > 0 ? sum[k] / sum[3] : 0.0f;
                p[k] = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
            }
            p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
        }
    }
    return pixels;
}

std::string IconSvg() {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
        "viewBox=\"0 0 48 48\">\n  <defs>\n";
    const std::vector<IconShape>& shapes = IconShapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        svg += "    <linearGradient id=\"g" + std::to_string(i) +
               "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"" +
               Hex(shapes[i].top) + "\"/><stop offset=\"1\" stop-color=\"" +
               Hex(shapes[i].bottom) + "\"/></linearGradient>\n";
    }
    svg +=
        "    <linearGradient id=\"light\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.35\"/>"
        "<stop offset=\"0.45\" stop-color=\"#ffffff\" stop-opacity=\"0\"/></linearGradient>\n"
        "  </defs>\n";
    char rect[256];
    for (size_t i = 0; i < shapes.size(); ++i) {
        const IconShape& s = shapes[i];
        // A highlighted shape is written twice at the same place: first its own gradient, then the
        // light over it.
        for (const std::string& fill : {std::string("url(#g") + std::to_string(i) + ")",
                                        std::string(s.highlight ? "url(#light)" : "")}) {
            if (fill.empty()) continue;
            std::snprintf(rect, sizeof rect,
                          "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" "
                          "fill=\"%s\"/>\n",
                          s.x, s.y, s.w, s.h, s.radius, fill.c_str());
            svg += rect;
        }
    }
    svg += "</svg>\n";
    return svg;
}
