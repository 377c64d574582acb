#pragma once
#include <cstdint>

#include "NamedNumber.h"

// The one table of spells: kinds 7..27 travel in GM_CAST and GM_APPLY_SPELL and sit on the
// pile and in spell blocks as plain numbers. The engine reads the offensive flags and the
// tiers from it, the skin takes its built-in spell names and cast messages from it. In a
// cast message %1 stands for the caster's name and %2 for the target's.
enum class SpellKind : int32_t {
    ADD_ROW = 7,
    REMOVE_ROW = 8,
    SMALL_BOMB = 9,
    MIRROR = 10,
    MILK_SHAKE = 11,
    LUNAR_GRAVITY = 12,
    MARS_GRAVITY = 13,
    LSD = 14,
    REMOVE_POWERS = 15,
    RAIN = 16,
    COLOUR_REMOVER = 17,
    MAXI_BOMB = 18,
    ACID_RAIN = 19,
    RANDOM_START = 20,
    CRAZY_BLOCKS = 21,
    ADD_FOUR_ROWS = 22,
    REMOVE_FOUR_ROWS = 23,
    HELP = 24,
    VORTEX = 25,
    XTASY = 26,
    METEOR = 27,
};
template <>
struct IsNamedNumber<SpellKind> : std::true_type {};

constexpr int32_t FIRST_SPELL = Code(SpellKind::ADD_ROW);
constexpr int32_t LAST_SPELL = Code(SpellKind::METEOR);
constexpr int SPELL_KINDS = LAST_SPELL - FIRST_SPELL + 1;

// Credit buys spell pieces in three tiers of seven kinds each: tier 1 from 600 credit (kinds
// 7..13), tier 2 from 1100 (14..20), tier 3 from 2500 (21..27). The credit counter's colour
// follows the tier too.
constexpr int32_t SPELL_TIER_COUNT = 3;
constexpr int32_t TIER_CREDIT[SPELL_TIER_COUNT + 1] = {0, 600, 1100, 2500};  // by tier
constexpr int32_t KINDS_PER_TIER = 7;
// 0 below 600 credit, otherwise the highest tier the credit reaches.
constexpr int32_t CreditTier(int32_t credit) {
    int32_t tier = 0;
    while (tier < SPELL_TIER_COUNT && credit >= TIER_CREDIT[tier + 1]) ++tier;
    return tier;
}
constexpr int32_t FirstKindOfTier(int32_t tier) {
    return FIRST_SPELL + (tier - 1) * KINDS_PER_TIER;
}

// How long the lasting spells hold on the table they hit. Xtasy flashes once a tick, the
// first at once and XTASY_TICKS more after it.
constexpr uint32_t LUNAR_GRAVITY_MS = 5000;
constexpr uint32_t MARS_GRAVITY_MS = 3500;
constexpr uint32_t LSD_MS = 8000;
constexpr uint32_t RANDOM_START_MS = 15000;
constexpr uint32_t XTASY_TICK_MS = 500;
constexpr int32_t XTASY_TICKS = 20;
constexpr uint32_t XTASY_MS = XTASY_TICK_MS * (XTASY_TICKS + 1);

struct SpellInfo {
    int32_t kind;
    const char* name;
    int tier;  // the credit tier the kind is drawn in (1..3)
    bool offensive;
    const char* castMessage;
    uint32_t durationMs;  // how long it holds on the table it hits; 0 when done at once
};

bool IsSpellKind(int32_t kind);
// The entry of a kind 7..27, or nullptr for anything else.
const SpellInfo* FindSpell(int32_t kind);
const SpellInfo* FindSpell(SpellKind kind);
// All 21 entries, kind 7 first.
const SpellInfo (&SpellTable())[SPELL_KINDS];
