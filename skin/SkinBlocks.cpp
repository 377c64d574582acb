// SPDX-License-Identifier: GPL-3.0-or-later
// The cell geometry, the block pictures and the per-table block sprites of the skin.
#include "CBlockSprite.h"
#include "CParticleSprite.h"
#include "CSkin.h"
#include "CSkinElements.h"
#include "CSkinImage.h"

namespace {
int32_t Colour(int32_t code) {
    // % keeps the sign of a negative code, so the sum and second % bring it into range: -1 becomes
    // COLOUR_COUNT - 1.
    return ((code % COLOUR_COUNT) + COLOUR_COUNT) % COLOUR_COUNT;
}
// TableSprites returns a reference, so its empty answer must be an object that outlives the call.
const std::list<CBlockSprite*> NO_SPRITES;
}  // namespace

// Swaps the local table with table 0, so the local one takes slot 0 and no two valid tables share
// a slot. With local table 3, table 3 goes to slot 0, table 0 to slot 3 and table 5 stays at 5.
// With -1 for the local table, table 0 keeps slot 0.
int32_t CSkinElements::TableToSlot(int32_t table) const {
    const int32_t local = effects.localTable;
    if (table == local) return 0;
    if (table == 0) return local == -1 ? 0 : local;
    return table;
}

int32_t CSkinElements::SlotSizeSet(int32_t slot) const {
    return skin.LayoutSlot(tableCount, slot).mode;
}

const SkinSlot& CSkinElements::SlotOrigin(int32_t slot) const {
    return skin.LayoutSlot(tableCount, slot);
}

int32_t CSkinElements::CellX(int32_t column, int32_t /*row*/, int32_t slot) const {
    return skin.LayoutCellX(tableCount, slot, column);
}

int32_t CSkinElements::CellY(int32_t /*column*/, int32_t row, int32_t slot) const {
    return skin.LayoutCellY(tableCount, slot, row);
}

CSkinImage* CSkinElements::CodeImage(int32_t z, int32_t code) const {
    if (z < 0 || z >= SIZE_SETS) return nullptr;
    // A spell block shows its spell's own picture when the skin has one, else its colour's.
    const int32_t spell = code - FIRST_SPELL_PICTURE;
    // Code 9 looks up spell picture 2. Codes below FIRST_SPELL_PICTURE give a negative index and
    // go straight to the colour picture.
    if (spell >= 0 && spell < SPELL_PICTURES && spellPictures[z][spell]) return spellPictures[z][spell];
    return blockPictures[z][Colour(code)];
}

CSkinImage* CSkinElements::BlockImage(int32_t colour, int32_t slot) const {
    return CodeImage(SlotSizeSet(slot), colour);
}

CSkinImage* CSkinElements::SpecialImage(int32_t index, int32_t slot) const {
    const int32_t z = SlotSizeSet(slot);
    // Wraps any index into 0..3, negatives included: 5 gives 1 and -1 gives 3.
    const int32_t i = ((index % SPECIAL_PICTURES) + SPECIAL_PICTURES) % SPECIAL_PICTURES;
    return z >= 0 && z < SIZE_SETS ? specialPictures[z][i] : nullptr;
}

CSkinImage* CSkinElements::PileImage(int32_t colour) const {
    int32_t z = skin.pile.ppilemode;
    if (z < 0 || z >= SIZE_SETS) z = SIZE_SMALL;
    return CodeImage(z, colour);
}

std::list<CBlockSprite*>* CSkinElements::TableList(int32_t table) {
    return table >= 0 && table < TABLES ? &tables[table] : nullptr;
}

const std::list<CBlockSprite*>& CSkinElements::TableSprites(int32_t table) const {
    return table >= 0 && table < TABLES ? tables[table] : NO_SPRITES;
}

CBlockSprite* CSkinElements::AddBlockSprite(int32_t column, int32_t row, int32_t code,
                                            int32_t table, int32_t blockId) {
    std::list<CBlockSprite*>* list = TableList(table);
    // Tested before the sprite is made, so a table out of range adds nothing to either list.
    if (!list) return nullptr;
    auto sprite = MakeElement<CBlockSprite>(*this);
    const int32_t slot = TableToSlot(table);
    sprite->SetCell(column, row, slot);
    sprite->SetCode(BlockImage(code, slot), code);
    sprite->SetBlockId(blockId);
    sprite->SetVisible(true);
    // The draw list takes over the sprite, and the table's list keeps a plain pointer to it.
    // Whatever removes a sprite must therefore take it out of both.
    CBlockSprite* raw = AddToDrawList(lists, std::move(sprite), true);
    list->push_back(raw);
    return raw;
}

CBlockSprite* CSkinElements::FindBlockSprite(int32_t table, int32_t blockId) const {
    for (CBlockSprite* s : TableSprites(table))
        if (s->BlockId() == blockId) return s;
    return nullptr;
}

void CSkinElements::RecodeBlockSprite(int32_t blockId, int32_t table, int32_t code) {
    if (CBlockSprite* s = FindBlockSprite(table, blockId))
        s->SetCode(BlockImage(code, TableToSlot(table)), code);
}

void CSkinElements::MoveBlockSprite(int32_t blockId, int32_t table, int32_t column, int32_t row,
                                    int32_t milliseconds) {
    CBlockSprite* s = FindBlockSprite(table, blockId);
    // An unknown block or table is ignored, as in RecodeBlockSprite and RemoveBlockSprite.
    if (!s) return;
    s->SetColumn(column);
    // From row 4, a move to row 5 starts a drop, while row 6 or row 3 is set at once. The column
    // is set directly in either case.
    if (row == s->Row() + 1)
        s->StartDrop(milliseconds);  // one row: the gravity chain, animated
    else
        s->SetRow(row);
}

void CSkinElements::RemoveBlockSprite(int32_t blockId, int32_t table, int32_t particles) {
    CBlockSprite* s = FindBlockSprite(table, blockId);
    if (!s) return;
    // Only the local table bursts: the others are too small to see it and it costs frames.
    if (s->Slot() == TableToSlot(effects.localTable))
        for (int32_t i = 0; i < particles; ++i)
            SpawnParticle(s->Column(), s->Row(), s->Slot(), s->Picture());
    // The particles above read the sprite's cell and picture, so they must be made before it is
    // removed. The index is in range here, since FindBlockSprite finds nothing for a table outside
    // it.
    tables[table].remove(s);
    RemoveFromDrawList(lists, s);
}

void CSkinElements::RemoveTableSprites(int32_t table) {
    std::list<CBlockSprite*>* list = TableList(table);
    if (!list) return;
    for (CBlockSprite* s : *list) RemoveFromDrawList(lists, s);
    // Cleared only after the loop, which still needs the pointers to take each sprite out of the
    // draw list.
    list->clear();
}

void CSkinElements::RemoveAllBlockSprites() {
    for (int32_t t = 0; t < TABLES; ++t) RemoveTableSprites(t);
}

void CSkinElements::SpawnParticle(int32_t column, int32_t row, int32_t slot, CSkinImage* picture) {
    // Upward, within 0.6 radians of the vertical; the draws happen in this order.
    const double angle = -RandomReal(random, 0.970796, 2.170796);
    // Each draw is its own statement because the order in which constructor arguments are
    // evaluated is unspecified. The lifetime takes one draw on either branch, so gravity does not
    // shift the random sequence.
    const int32_t speed = RandomInt(random, 1, 50);
    const double lifetime = effects.particleGravity >= 9.0 ? RandomReal(random, 1, 2)
                                                           : RandomReal(random, 3, 4);
    auto particle = MakeElement<CParticleSprite>(*this, angle, speed, lifetime, column, row, slot,
                                                 effects.particleGravity);
    particle->SetPicture(picture);
    particle->SetVisible(true);
    // Particles go into the draw list but no table's list, so RemoveTableSprites leaves those in
    // flight alone.
    AddToDrawList(lists, std::move(particle), true);
}
