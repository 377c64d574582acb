#pragma once
#include <cstdint>
#include <deque>

#include "CBlockSprite.h"
#include "CScreenElement.h"
#include "CTextElement.h"

class CSkinElements;

// The spells the local player holds, drawn as a column of block pictures: the newest (the
// next one cast) lowest at the skin's ppilex/ppiley, older ones stacked upward, at most the
// skin's ppilemax of them; "+N" above the column counts the older ones not drawn.
class CSpellPile : public CScreenElement {
public:
    explicit CSpellPile(CSkinElements& skin) : skin(skin) {}

    void PushSpell(int32_t kind);
    void PopSpell();  // nothing on an empty pile
    void Clear();
    size_t Size() const { return sprites.size(); }
    // Newest first.
    CBlockSprite* At(size_t i) const { return i < sprites.size() ? sprites[i].get() : nullptr; }

    // The "+N" label (empty while the whole pile is drawn).
    const std::string& OverflowText() const { return more->Text(); }

    void Update(double seconds) override;
    GfxResult Draw() override;
    void Attach(CDisplayDevice* device) override { more->Attach(device); }
    void Release() override { delete this; }
    GfxResult Create() override { return more->Create(); }
    GfxResult Restore() override { return more->Restore(); }

protected:
    ~CSpellPile() override = default;

private:
    CSkinElements& skin;
    std::deque<ElementPtr<CBlockSprite>> sprites;  // newest first
    ElementPtr<CTextElement> more = MakeElement<CTextElement>();
    void UpdateOverflow();
    size_t Shown() const;
};
