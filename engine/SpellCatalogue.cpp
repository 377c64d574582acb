/*
 * Holds the spell data in one constant array and finds an entry by its position, not by a search,
 * so range check, lookup and whole-table access all rest on the same kind numbering.
 */
#include "SpellCatalogue.h"

namespace {
// Row order matters: the entry for a kind must sit at index kind - 7. A row missing at the end
// still compiles, leaving a zeroed entry with null strings.
const SpellInfo SPELLS[SPELL_KINDS] = {
    {7, "Add row", 1, true, "%1 added a row to %2's game"},
    {8, "Remove row", 1, false, "%1 removed a row from %2's game"},
    {9, "Small bomb", 1, false, "%1 sent a small bomb to %2"},
    {10, "Mirror", 1, true, "%1 mirrored %2's game"},
    {11, "Milk shake", 1, true, "%1 shaked %2's game"},
    {12, "Lunar gravity", 1, false, "%1 gave lunar gravity to %2"},
    {13, "Mars gravity", 1, true, "%1 gave mars gravity to %2"},
    {14, "LSD", 2, true, "%1 gave a pil of LSD to %2"},
    {15, "Remove 5 powers", 2, true, "%1 removed 5 powers from %2"},
    {16, "Rain", 2, true, "%1 sent rain to %2's game"},
    {17, "Color remover", 2, false, "%1 sent a color remover %2"},
    {18, "Maxi bomb", 2, false, "%1 sent a maxi bomb to %2"},
    {19, "Acid rain", 2, false, "%1 sent acid rain to %2's game"},
    {20, "Random start", 2, true, "%1 sent random start to %2"},
    {21, "Crazy bloX", 3, true, "%1 made %2's blocs crazy"},
    {22, "Add 4 rows", 3, true, "%1 added 4 rows to %2's game"},
    {23, "Remove 4 rows", 3, false, "%1 removed 4 rows to %2's game"},
    {24, "Help", 3, false, "%1 helped %2"},
    {25, "Vortex", 3, true, "%1 sent a vortex to %2"},
    {26, "Xtasy", 3, true, "%1 gave a pil of Xtasy to %2"},
    {27, "Meteorit", 3, false, "%1 send a meteorit to %2"},
};
}  // namespace

bool IsSpellKind(int32_t kind) { return kind >= FIRST_SPELL && kind <= LAST_SPELL; }

const SpellInfo* FindSpell(int32_t kind) {
    // The range check comes first because kind 6 would index -1; kind 14 gives index 7, "LSD". The
    // pointer refers to static storage, so callers never free it.
    return IsSpellKind(kind) ? &SPELLS[kind - FIRST_SPELL] : nullptr;
}

// Returning a reference to the array keeps its length in the type, so callers can use a range-for
// without copying.
const SpellInfo (&SpellTable())[SPELL_KINDS] { return SPELLS; }
