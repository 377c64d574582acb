#pragma once
#include <cstdint>
#include <string>

#include "CScreenElement.h"
#include "CTextElement.h"

// A six-digit number (the score, the credit) that counts toward its target by a tenth of
// the remaining gap per frame, never by less than one.
class CCounterElement : public CScreenElement {
public:
    CCounterElement();

    void SetTarget(uint32_t value) { target = value; }
    // Shows `value` at once, without counting toward it.
    void Reset(uint32_t value = 0);
    uint32_t Target() const { return target; }
    uint32_t Shown() const { return shown; }
    const std::string& Digits() const { return digits; }
    // Font, colour and position are those of the text.
    CTextElement& Text() { return *text; }
    // One frame's step toward the target (what Draw does before drawing). True when the
    // shown value changed.
    bool Step();

    void Update(double) override {}
    void Attach(CDisplayDevice* d) override { text->Attach(d); }
    void Release() override { delete this; }
    GfxResult Draw() override;
    GfxResult Create() override { return text->Create(); }
    GfxResult Restore() override { return text->Restore(); }

protected:
    ~CCounterElement() override = default;

private:
    void WriteDigits();

    ElementPtr<CTextElement> text;
    uint32_t target = 0;
    uint32_t shown = 0;
    std::string digits = "000000";
};
