#include "CastLine.h"

#include "CSkin.h"

namespace {
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}  // namespace

std::string CastLine(const SkinSpellText& spell, const std::string& caster,
                     const std::string& target, bool onOwnGame) {
    if (spell.castMessage.empty()) return {};  // not a spell kind
    // "Ada sent a small bomb to Ada" reads like a slip: a cast on oneself says so.
    if (onOwnGame) return caster + " cast " + spell.name + " on their own game";
    std::string line = spell.castMessage;
    ReplaceAll(line, "%1", caster);
    ReplaceAll(line, "%2", target);
    return line;
}
