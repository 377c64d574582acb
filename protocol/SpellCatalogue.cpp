/*
 * Holds the fixed facts of the spells in one constant array and looks them up by kind. Both
 * FindSpell overloads end in the int32 one, which checks the number with IsSpellKind and then
 * indexes the array directly. That works only while the entries stay in kind order without gaps,
 * so a new kind needs its entry at the matching place. The pointers and the reference handed out
 * refer to the array itself, so callers neither free nor copy it.
 */
#include "SpellCatalogue.h"

namespace {
// In kind order: an entry's place is its kind - FIRST_SPELL.
const SpellInfo SPELLS[SPELL_KINDS] = {
    {Code(SpellKind::ADD_ROW), "Add row", 1, true, "%1 added a row to %2's game", 0},
    {Code(SpellKind::REMOVE_ROW), "Remove row", 1, false, "%1 removed a row from %2's game", 0},
    {Code(SpellKind::SMALL_BOMB), "Small bomb", 1, false, "%1 sent a small bomb to %2", 0},
    {Code(SpellKind::MIRROR), "Mirror", 1, true, "%1 mirrored %2's game", 0},
    {Code(SpellKind::MILK_SHAKE), "Milk shake", 1, true, "%1 shaked %2's game", 0},
    {Code(SpellKind::LUNAR_GRAVITY), "Lunar gravity", 1, false, "%1 gave lunar gravity to %2",
     LUNAR_GRAVITY_MS},
    {Code(SpellKind::MARS_GRAVITY), "Mars gravity", 1, true, "%1 gave mars gravity to %2",
     MARS_GRAVITY_MS},
    {Code(SpellKind::LSD), "LSD", 2, true, "%1 gave a pil of LSD to %2", LSD_MS},
    {Code(SpellKind::REMOVE_POWERS), "Remove 5 powers", 2, true, "%1 removed 5 powers from %2", 0},
    {Code(SpellKind::RAIN), "Rain", 2, true, "%1 sent rain to %2's game", 0},
    {Code(SpellKind::COLOUR_REMOVER), "Color remover", 2, false, "%1 sent a color remover %2", 0},
    {Code(SpellKind::MAXI_BOMB), "Maxi bomb", 2, false, "%1 sent a maxi bomb to %2", 0},
    {Code(SpellKind::ACID_RAIN), "Acid rain", 2, false, "%1 sent acid rain to %2's game", 0},
    {Code(SpellKind::RANDOM_START), "Random start", 2, true, "%1 sent random start to %2",
     RANDOM_START_MS},
    {Code(SpellKind::CRAZY_BLOCKS), "Crazy bloX", 3, true, "%1 made %2's blocs crazy", 0},
    {Code(SpellKind::ADD_FOUR_ROWS), "Add 4 rows", 3, true, "%1 added 4 rows to %2's game", 0},
    {Code(SpellKind::REMOVE_FOUR_ROWS), "Remove 4 rows", 3, false, "%1 removed 4 rows to %2's game",
     0},
    {Code(SpellKind::HELP), "Help", 3, false, "%1 helped %2", 0},
    {Code(SpellKind::VORTEX), "Vortex", 3, true, "%1 sent a vortex to %2", 0},
    {Code(SpellKind::XTASY), "Xtasy", 3, true, "%1 gave a pil of Xtasy to %2", XTASY_MS},
    {Code(SpellKind::METEOR), "Meteorit", 3, false, "%1 send a meteorit to %2", 0},
};
}  // namespace

bool IsSpellKind(int32_t kind) {
    return kind >= FIRST_SPELL && kind <= LAST_SPELL;
}

// The range check comes before the index is formed, so a number of unknown origin may be passed
// in: kind 14 gives index 7, the LSD entry, while 6 and 28 give nullptr.
const SpellInfo* FindSpell(int32_t kind) {
    return IsSpellKind(kind) ? &SPELLS[kind - FIRST_SPELL] : nullptr;
}

// Still range-checked, since a SpellKind cast from a number need not match an enumerator.
const SpellInfo* FindSpell(SpellKind kind) {
    return FindSpell(Code(kind));
}

const SpellInfo (&SpellTable())[SPELL_KINDS] {
    return SPELLS;
}
