/*
 * Keeps the held spells as block sprites in a deque and draws them as a column with an overflow
 * label. PushSpell, PopSpell and Clear each end in UpdateOverflow, which keeps the label in step
 * with the number of hidden spells. Draw works out each position anew from the skin's values, so
 * adding or removing a spell moves no stored coordinates.
 */
#include "CSpellPile.h"

#include <algorithm>

namespace {
constexpr int32_t MIN_TEXT_HEIGHT = 12;  // "+N" stays readable beside the smallest blocks
constexpr int32_t PILE_TEXT_GAP = 3;     // pixels between the column and "+N"
}  // namespace

#include "CSkin.h"
#include "CSkinElements.h"

void CSpellPile::PushSpell(int32_t kind) {
    auto sprite = MakeElement<CBlockSprite>(skin);
    sprite->SetCode(skin.PileImage(kind), kind);
    sprite->SetMotion(CBlockSprite::MOTION_ABSOLUTE);
    sprite->SetVisible(true);
    sprites.push_front(std::move(sprite));
    UpdateOverflow();
}

void CSpellPile::PopSpell() {
    if (!sprites.empty())
        sprites.pop_front();
    UpdateOverflow();
}

void CSpellPile::Clear() {
    sprites.clear();
    UpdateOverflow();
}

size_t CSpellPile::Shown() const {
    // A ppilemax of zero or less means no limit. With 12 spells and a limit of 10, 10 are shown
    // and the label reads "+2".
    const int32_t most = skin.Skin().pile.ppilemax;
    return most > 0 ? std::min(sprites.size(), static_cast<size_t>(most)) : sprites.size();
}

void CSpellPile::UpdateOverflow() {
    const size_t hidden = sprites.size() - Shown();
    const std::string text = hidden > 0 ? "+" + std::to_string(hidden) : std::string();
    if (text == more->Text())
        return;
    more->SetText(text);
    const int32_t spacing = skin.Skin().SizeSet(skin.Skin().pile.ppilemode).yspaccing;
    more->SetFont("", fonts::DEFAULT_FACE, std::max(spacing, MIN_TEXT_HEIGHT), false, true);
    more->SetColour(static_cast<int32_t>(skin.Skin().pname.pnamecolor2));
    more->Create();
}

void CSpellPile::Update(double seconds) {
    for (auto& s : sprites)
        if (s->IsVisible())
            s->Update(seconds);
}

GfxResult CSpellPile::Draw() {
    const CSkin& values = skin.Skin();
    const int32_t spacing = values.SizeSet(values.pile.ppilemode).yspaccing;
    const size_t shown = Shown();
    // Counts sprites drawn, not deque positions, so an invisible one leaves no gap. With ppiley
    // 400 and spacing 16 the blocks land at 400, 384 and 368.
    int32_t i = 0;
    for (size_t n = 0; n < shown; ++n) {
        auto& s = sprites[n];
        if (!s->IsVisible())
            continue;
        s->SetCell(values.pile.ppilex, values.pile.ppiley - i * spacing, 0);
        s->Draw();
        ++i;
    }
    if (!more->Text().empty()) {
        // Beside the oldest spell drawn, clear of the spell's name above the column.
        const int32_t top = values.pile.ppiley - (i > 0 ? i - 1 : 0) * spacing;
        // Centred on that block even when the text is taller: spacing 10 and height 12 give an
        // offset of -1.
        more->SetPosition(values.pile.ppilex + spacing + PILE_TEXT_GAP,
                          top + (spacing - more->TextHeight()) / 2);
        more->Draw();
    }
    return GFX_OK;
}
