#pragma once
#include <string>

struct SkinSpellText;

// The chat line that tells a cast: the spell's own message with the caster for %1 and the
// target for %2, or, when both are the same player, words for a spell cast on one's own game.
// Every line about casts is made here, so that all of them read alike.
std::string CastLine(const SkinSpellText& spell, const std::string& caster,
                     const std::string& target, bool onOwnGame);
