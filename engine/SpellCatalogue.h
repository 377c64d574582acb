#pragma once
#include <cstdint>

// The one table of spells: the engine reads the offensive flags from it, the skin takes
// its built-in spell names and cast messages from it. In a cast message %1 stands for the
// caster's name and %2 for the target's.
constexpr int32_t FIRST_SPELL = 7;
constexpr int32_t LAST_SPELL = 27;
constexpr int SPELL_KINDS = LAST_SPELL - FIRST_SPELL + 1;

struct SpellInfo {
    int32_t kind;
    const char* name;
    int tier;  // credit tier the kind is drawn in: 1 from 600, 2 from 1100, 3 from 2500
    bool offensive;
    const char* castMessage;
};

bool IsSpellKind(int32_t kind);
// The entry of a kind 7..27, or nullptr for anything else.
const SpellInfo* FindSpell(int32_t kind);
// All 21 entries, kind 7 first.
const SpellInfo (&SpellTable())[SPELL_KINDS];
