// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFallingPiece.h"

#include "CBlockSprite.h"
#include "CGameEngine.h"
#include "CScreenEffects.h"
#include "CSkin.h"
#include "CSkinElements.h"

void CFallingPiece::Build() {
    auto makeSprite = [this]() {
        auto sprite = MakeElement<CBlockSprite>(elements);
        sprite->SetVisible(false);
        return AddToDrawList(lists, std::move(sprite), true);
    };
    for (auto& s : pieceSprites) s = makeSprite();
    for (auto& s : previewSprites) s = makeSprite();
    // The falling piece keeps its shape in a vortex, so the player can still steer it.
    for (auto* s : pieceSprites) s->SetVortexExempt(true);
}

// Only forgets the pointers, since Build moved the sprites into the draw lists. The null checks
// elsewhere then turn the other methods into no-ops on the screen until Build runs again.
void CFallingPiece::Release() {
    pieceSprites.fill(nullptr);
    previewSprites.fill(nullptr);
}

void CFallingPiece::RaiseToTop() {
    // The pieces are drawn above the table decorations just built.
    for (auto* s : pieceSprites)
        if (s) MoveToDrawListTail(lists, s);
    // Moved after the piece's sprites, so the preview ends up nearest the tail of the list.
    for (auto* s : previewSprites)
        if (s) MoveToDrawListTail(lists, s);
}

void CFallingPiece::MoveToColumn(int32_t column) {
    for (auto* s : pieceSprites)
        if (s)
            s->SetColumn(column);
}

void CFallingPiece::HideNext() {
    for (auto* s : previewSprites)
        if (s) s->SetVisible(false);
}

// Takes its images from pieceCodes, so they are those of the last SetCodes. Visibility is left as
// it was.
void CFallingPiece::NewPiece(const GameEventRecord& r) {
    const int32_t slot = elements.TableToSlot(effects.localTable);
    for (int i = 0; i < 3; ++i) {
        CBlockSprite* s = pieceSprites[i];
        if (!s) continue;
        s->SetMotion(CBlockSprite::MOTION_CELL);
        // Rows count downwards: with the bottom block at row 5, the middle one goes to 4 and the
        // top one to 3.
        s->SetCell(r.Column(), r.Row() - i, slot);
        s->SetCode(elements.BlockImage(pieceCodes[i], slot), pieceCodes[i]);
    }
}

void CFallingPiece::SetCodes(const GameEventRecord& r) {
    // Stored even when there are no sprites, because NewPiece and Falls read the codes later.
    pieceCodes = {r.Bottom(), r.Middle(), r.Top()};
    const int32_t slot = elements.TableToSlot(effects.localTable);
    if (!pieceSprites[0]) return;
    // For a special piece or rain, the bottom code is a marker and the middle code picks the
    // image. Only the bottom sprite changes, and it keeps the marker as its code.
    if (r.Bottom() == CGameEngine::PIECE_SPECIAL) {
        pieceSprites[0]->SetCode(elements.SpecialImage(r.Middle(), slot), r.Bottom());
    } else if (r.Bottom() == CGameEngine::PIECE_RAIN) {
        pieceSprites[0]->SetCode(elements.BlockImage(r.Middle(), slot), r.Bottom());
    } else {
        for (int i = 0; i < 3; ++i)
            if (pieceSprites[i])
                pieceSprites[i]->SetCode(elements.BlockImage(pieceCodes[i], slot), pieceCodes[i]);
    }
}

void CFallingPiece::Falls(int32_t milliseconds) {
    if (!pieceSprites[0]) return;
    // A one-block piece drops and is shown through the bottom sprite alone; the other two are not
    // touched here.
    if (pieceCodes[0] == CGameEngine::PIECE_SPECIAL || pieceCodes[0] == CGameEngine::PIECE_RAIN) {
        pieceSprites[0]->StartDrop(milliseconds);
        pieceSprites[0]->SetVisible(true);
    } else {
        for (auto* s : pieceSprites)
            if (s) s->StartDrop(milliseconds);
    }
}

void CFallingPiece::Hide() {
    for (auto* s : pieceSprites)
        if (s) {
            // Back to cell motion, so a hidden sprite is not left in the motion StartDrop gave it.
            s->SetMotion(CBlockSprite::MOTION_CELL);
            s->SetVisible(false);
        }
}

void CFallingPiece::ShowNext(int32_t bottom, int32_t middle, int32_t top) {
    const int32_t slot = elements.TableToSlot(effects.localTable);
    const SkinSizeSet& set = skin.SizeSet(elements.SlotSizeSet(slot));
    const SkinSlot& origin = elements.SlotOrigin(slot);
    const int32_t x = set.futurx + origin.x;
    const int32_t y = set.futury + origin.y;
    for (int i = 0; i < 3; ++i) {
        CBlockSprite* s = previewSprites[i];
        // Leaving at the first missing sprite also covers the unchecked uses of previewSprites
        // further down.
        if (!s) return;
        s->SetMotion(CBlockSprite::MOTION_ABSOLUTE);
        // Places the blocks upwards from the skin's preview point: with y at 300 and yspaccing at
        // 20, they stand at 300, 280 and 260.
        s->SetCell(x, y - i * set.yspaccing, slot);
        // All three are hidden first, so a one-block preview leaves nothing of an earlier
        // three-block one.
        s->SetVisible(false);
    }
    // A one-block preview uses the middle sprite, one step above the preview point. Unlike in
    // SetCodes, the sprite's code is the middle value and not the marker.
    CBlockSprite* middleSprite = previewSprites[1];
    if (bottom == CGameEngine::PIECE_SPECIAL) {
        middleSprite->SetCode(elements.SpecialImage(middle, slot), middle);
        middleSprite->SetVisible(true);
    } else if (bottom == CGameEngine::PIECE_RAIN) {
        middleSprite->SetCode(elements.BlockImage(middle, slot), middle);
        middleSprite->SetVisible(true);
    } else {
        const int32_t codes[3] = {bottom, middle, top};
        for (int i = 0; i < 3; ++i) {
            previewSprites[i]->SetCode(elements.BlockImage(codes[i], slot), codes[i]);
            previewSprites[i]->SetVisible(true);
        }
    }
}
