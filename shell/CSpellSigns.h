#pragma once
#include <cstdint>
#include <vector>

#include "SpellCatalogue.h"

class CSkin;
class CTableOverlay;
struct CScreenEffects;

// The spells on the player, listed over the player's own table: a timed one with its seconds
// left, an instant one for a moment, and the view effects while their clocks run. Window
// thread only.
class CSpellSigns {
public:
    // How long an instant spell's sign stays, in seconds.
    static constexpr double INSTANT_SIGN_SECONDS = 2.0;

    CSpellSigns(const CSkin& skin, const CScreenEffects& effects) : skin(skin), effects(effects) {}

    // Where the signs are written; null: nowhere (no screen).
    void SetOverlay(CTableOverlay* o) { overlay = o; }
    void SpellOnUs(int32_t kind, int32_t milliseconds);
    void EndSpellOnUs(SpellKind kind);
    // The lines again for the animation clock's now: gone signs dropped, seconds counted down.
    void UpdateIndicators();
    // Every sign forgotten (the overlay keeps its lines until the next update).
    void Clear() { spellsOnUs.clear(); }
    // True once after the lines shown changed.
    bool TakeChanged() {
        const bool changed = indicatorsChanged;
        indicatorsChanged = false;
        return changed;
    }

private:
    const CSkin& skin;
    const CScreenEffects& effects;
    CTableOverlay* overlay = nullptr;
    bool indicatorsChanged = false;  // the seconds shown changed this frame
    // The spells now on the player: kind, and when (animation clock) the sign goes; timed
    // ones show the seconds left.
    struct SpellOnPlayer {
        int32_t kind;
        double until;
        bool timed;
    };
    std::vector<SpellOnPlayer> spellsOnUs;
};
