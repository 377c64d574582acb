#pragma once
#include <cstdint>
#include <deque>

#include "CBlockSprite.h"
#include "CPlainElement.h"

class CSkinElements;

// The spells the local player holds, drawn as a column of block pictures: the newest (the
// next one cast) lowest at the skin's ppilex/ppiley, older ones stacked upward.
class CSpellPile : public CPlainElement {
public:
    explicit CSpellPile(CSkinElements& skin) : skin(skin) {}

    void PushSpell(int32_t kind);
    void PopSpell();  // nothing on an empty pile
    void Clear() { sprites.clear(); }
    size_t Size() const { return sprites.size(); }
    // Newest first.
    CBlockSprite* At(size_t i) const { return i < sprites.size() ? sprites[i].get() : nullptr; }

    void Update(double seconds) override;
    GfxResult Draw() override;

protected:
    ~CSpellPile() override = default;

private:
    CSkinElements& skin;
    std::deque<ElementPtr<CBlockSprite>> sprites;  // newest first
};
