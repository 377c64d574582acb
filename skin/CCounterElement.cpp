#include "CCounterElement.h"

#include <cstdio>

CCounterElement::CCounterElement() : text(MakeElement<CTextElement>()) {
    text->SetText(digits);
}

void CCounterElement::Reset(uint32_t value) {
    target = shown = value;
    WriteDigits();
}

bool CCounterElement::Step() {
    if (shown == target) return false;
    // A tenth of the gap per frame, never less than one, so big gains count up quickly
    // and the last points still tick.
    if (shown < target) {
        uint32_t step = static_cast<uint32_t>((target - shown) * 0.1);
        shown += step < 1 ? 1 : step;
    } else {
        uint32_t step = static_cast<uint32_t>((shown - target) * 0.1);
        shown -= step < 1 ? 1 : step;
    }
    WriteDigits();
    return true;
}

void CCounterElement::WriteDigits() {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06u", shown);
    digits = buffer;
    text->SetText(digits);
    text->Create();
}

GfxResult CCounterElement::Draw() {
    Step();
    return text->Draw();
}
