#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "CDrawSurface.h"
#include "CScreenElement.h"
#include "FontLibrary.h"

// A line of text drawn from a picture: Create renders the text once with the element's font
// into a surface of exactly the text's size, black background, and black becomes the
// transparent colour - so a text in pure black does not show. Draw then blits it like a
// sprite. Texts are UTF-8; a text that is not valid UTF-8 is read as Latin-1.
class CTextElement : public CScreenElement {
public:
    CTextElement() = default;

    // Shown from the next Create.
    void SetText(const std::string& t) { text = t; }
    const std::string& Text() const { return text; }
    void SetColour(int32_t c) { colour = c; }  // red + 256 g + 65536 b
    int32_t Colour() const { return colour; }
    // Applies at the next Draw.
    void SetPosition(int px, int py) { x = px, y = py; }
    int X() const { return x; }
    int Y() const { return y; }
    // `fontFile`: a font file added to the program's fonts while this element lives (""
    // or "NULL": none). `face`: the face name ("" or "NULL": no font of its own, the text is
    // written with the default font). `height`: the skin's size (see FontLibrary.h).
    void SetFont(const std::string& fontFile, const std::string& face, int height, bool italic,
                 bool bold);
    TTF_Font* Font() const { return font.get(); }

    // The rendered size; 0 x 0 for "" or when nothing could be rendered.
    int TextWidth() const { return surface ? surface->Width() : 0; }
    int TextHeight() const { return surface ? surface->Height() : 0; }
    CDrawSurface* Surface() const { return surface.get(); }

    void Update(double) override {}
    void Attach(CDisplayDevice* d) override { device = d; }
    void Release() override;
    GfxResult Draw() override;
    GfxResult Create() override;  // renders the text
    GfxResult Restore() override { return Create(); }

protected:
    ~CTextElement() override;

private:
    std::string text;
    bool fontFileAdded = false;
    std::string fontFile;
    fonts::FontRef font;
    int x = 0, y = 0;
    std::unique_ptr<CDrawSurface> surface;
    CDisplayDevice* device = nullptr;
    int32_t colour = 0;
};
