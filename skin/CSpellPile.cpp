#include "CSpellPile.h"

#include "CSkin.h"
#include "CSkinElements.h"

void CSpellPile::PushSpell(int32_t kind) {
    auto sprite = MakeElement<CBlockSprite>(skin);
    sprite->SetCode(skin.PileImage(kind % 7), kind);
    sprite->SetMotion(CBlockSprite::MOTION_ABSOLUTE);
    sprite->SetVisible(true);
    sprites.push_front(std::move(sprite));
}

void CSpellPile::PopSpell() {
    if (!sprites.empty()) sprites.pop_front();
}

void CSpellPile::Update(double seconds) {
    for (auto& s : sprites)
        if (s->IsVisible()) s->Update(seconds);
}

GfxResult CSpellPile::Draw() {
    const CSkin& values = skin.Skin();
    const int32_t spacing = values.SizeSet(values.pile.ppilemode).yspaccing;
    int32_t i = 0;
    for (auto& s : sprites) {
        if (!s->IsVisible()) continue;
        s->SetCell(values.pile.ppilex, values.pile.ppiley - i * spacing, 0);
        s->Draw();
        ++i;
    }
    return GFX_OK;
}
