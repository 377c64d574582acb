// The spell pile, casting, and the spells that reach our own table.
#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"

int32_t CGameEngine::TakeTopSpell() {
    if (spellPile.empty()) return -1;
    int32_t kind = spellPile.back();
    spellPile.pop_back();
    return kind;
}

int32_t CGameEngine::TopSpell() const { return spellPile.empty() ? -1 : spellPile.back(); }

int32_t CGameEngine::IsTopSpellDefensive() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (spellPile.empty()) return -1;
    const SpellInfo* info = FindSpell(spellPile.back());
    return info && info->offensive ? 0 : 1;
}

void CGameEngine::Cast(int32_t target, int32_t defensive) {
    if (!playing) return;
    int32_t kind = TakeTopSpell();
    int32_t next = TopSpell();
    if (kind == -1) return;
    CastSpell(kind, target, defensive);
    Raise(GameEventType::SPELL_TOP, next);
}

void CGameEngine::CastSpell(int32_t kind, int32_t target, int32_t defensive) {
    SendGameMessage(GM_CAST, kind, target, defensive);
}

void CGameEngine::ApplySpell(int32_t) {}
