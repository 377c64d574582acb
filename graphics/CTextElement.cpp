#include "CTextElement.h"

#include "CDisplayDevice.h"

namespace {
bool Given(const std::string& value) { return !value.empty() && value != "NULL"; }
}  // namespace

CTextElement::~CTextElement() {
    surface.reset();
    if (fontFileAdded) fonts::RemoveFontFile(fontFile);
}

void CTextElement::SetFont(const std::string& file, const std::string& face, int height,
                           bool italic, bool bold) {
    if (Given(file)) {
        // The file's faces can be named from now on, for as long as this element lives.
        if (fontFileAdded) fonts::RemoveFontFile(fontFile);
        fontFile = file;
        fontFileAdded = fonts::AddFontFile(file);
    }
    font.reset();
    if (Given(face)) font = fonts::OpenFont(face, height, italic, bold);
}

GfxResult CTextElement::Create() {
    surface.reset();
    if (text.empty()) return GFX_OK;
    if (!device) return GFX_INVALID_ARGUMENT;
    surface = device->CreateSurfaceFromText(font.get(), text, 0, colour);
    if (!surface) return GFX_FAIL;
    // The black background becomes transparent, and with it any pure black text.
    surface->SetColourKey(0);
    return GFX_OK;
}

GfxResult CTextElement::Draw() {
    if (!surface || !device) return GFX_INVALID_ARGUMENT;
    return device->BlitAt(x, y, surface.get());
}

void CTextElement::Release() { delete this; }
