// Timed spell effects and the landing of special pieces.
#include "CGameEngine.h"
#include "GameEvents.h"

void CGameEngine::EffectTimer(TimerId, int32_t) {}

void CGameEngine::SpecialLanding(int32_t, int32_t, int32_t) {}

void CGameEngine::BlastCell(int32_t) {}
