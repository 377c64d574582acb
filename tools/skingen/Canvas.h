#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A picture being painted: linear RGBA in 0..1, drawn with anti-aliased shapes given as
// signed distances (negative inside), then written as a 24-bit BMP the game loads.

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba Hex(uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& x, const Rgba& y, float t);
Rgba Shade(const Rgba& c, float factor);  // <1 darker, >1 lighter (towards white)
Rgba WithAlpha(const Rgba& c, float a);

struct Box {
    float x0, y0, x1, y1;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    float Cx() const { return (x0 + x1) * 0.5f; }
    float Cy() const { return (y0 + y1) * 0.5f; }
    Box Inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
    Box Moved(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

// Distance functions of shapes, for Canvas::Fill.
using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Rgba(float x, float y)>;

Sdf RoundRect(const Box& b, float radius);
Sdf Circle(float cx, float cy, float radius);
Sdf Polygon(std::vector<std::pair<float, float>> points);
// A bar from (ax, ay) to (bx, by) of the given half thickness.
Sdf Segment(float ax, float ay, float bx, float by, float halfWidth);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Grow(Sdf a, float d);  // d > 0 makes the shape fatter

// A vertical gradient from top to bottom colour across the box.
Paint Vertical(const Box& b, Rgba top, Rgba bottom);
Paint Solid(Rgba c);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = Rgba{0, 0, 0, 0});

    int Width() const { return width; }
    int Height() const { return height; }
    Rgba& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Composites paint over the pixels the shape covers (coverage from the distance).
    // Only pixels within 'area' are visited: give the shape's box, grown by a pixel or two.
    void Fill(const Box& area, const Sdf& shape, const Paint& paint, float opacity = 1.0f);
    void Fill(const Box& area, const Sdf& shape, const Rgba& colour) {
        Fill(area, shape, Solid(colour));
    }
    // A soft glow or shadow: colour fading over 'spread' pixels outside the shape.
    void Glow(const Box& area, const Sdf& shape, const Rgba& colour, float spread);
    Box Bounds() const { return {0, 0, float(width), float(height)}; }
    void Blend(int x, int y, const Rgba& c, float coverage);
    // Puts another canvas at (x, y) over this one.
    void Draw(const Canvas& other, int x, int y);

    // 24-bit BMP. Pixels less than half covered become 'key' (when given); the rest are
    // composited over 'matte' so that no edge shows the key colour as a fringe.
    bool SaveBmp(const std::string& path, const Rgba* key = nullptr,
                 Rgba matte = Rgba{0, 0, 0, 1}) const;

private:
    int width;
    int height;
    std::vector<Rgba> pixels;
};
