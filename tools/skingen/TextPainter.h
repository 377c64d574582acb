#pragma once
#include <SDL_ttf.h>

#include <map>
#include <string>

#include "Canvas.h"

// Text in DejaVu Sans (the fonts-dejavu-core files), painted onto a canvas.
class TextPainter {
public:
    explicit TextPainter(std::string fontFolder);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    bool Ready() const { return ready; }
    // Width and height the text takes at a pixel size.
    int TextWidth(const std::string& text, int size, bool bold);
    int TextHeight(int size, bool bold);
    // Paints text with its top-left at (x, y); 'paint' colours each pixel (gradients).
    void Draw(Canvas& c, const std::string& text, float x, float y, int size, bool bold,
              const Paint& paint, float opacity = 1.0f);
    // Centres the text in the box, with a soft shadow below it.
    void DrawCentred(Canvas& c, const std::string& text, const Box& box, int size, bool bold,
                     const Paint& paint, Rgba shadow);

private:
    TTF_Font* Font(int size, bool bold);

    std::string folder;
    bool ready = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
};
