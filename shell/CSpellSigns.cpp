// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSpellSigns.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CScreenEffects.h"
#include "CSkin.h"
#include "CTableOverlay.h"

// Records a sign with the clock time at which it ends and rewrites the lines at once; a spell
// without a name in the skin gets no sign.
void CSpellSigns::SpellOnUs(int32_t kind, int32_t milliseconds) {
    if (skin.SpellText(kind).name.empty()) return;
    // Crazy bloX and Vortex run on the view's own clocks: their lines follow those.
    if (kind == SpellKind::CRAZY_BLOCKS || kind == SpellKind::VORTEX) return;
    // The two gravities replace each other; a spell again runs its time anew.
    const bool gravity = kind == SpellKind::LUNAR_GRAVITY || kind == SpellKind::MARS_GRAVITY;
    // The old entry goes before the new one is added, so each kind is listed at most once and the
    // two gravities never stand together.
    spellsOnUs.erase(std::remove_if(spellsOnUs.begin(), spellsOnUs.end(),
                                    [&](const SpellOnPlayer& s) {
                                        return s.kind == kind ||
                                               (gravity && (s.kind == SpellKind::LUNAR_GRAVITY || s.kind == SpellKind::MARS_GRAVITY));
                                    }),
                     spellsOnUs.end());
    const bool timed = milliseconds > 0;
    // With the clock at 10.0, a spell of 1500 ms ends at 11.5; one of 0 ms counts as instant and
    // its sign goes at 12.0.
    spellsOnUs.push_back({kind, effects.animClock + (timed ? milliseconds / 1000.0 : INSTANT_SIGN_SECONDS), timed});
    UpdateIndicators();
}

void CSpellSigns::EndSpellOnUs(SpellKind kind) {
    spellsOnUs.erase(std::remove_if(spellsOnUs.begin(), spellsOnUs.end(),
                                    [&](const SpellOnPlayer& s) { return s.kind == kind; }),
                     spellsOnUs.end());
    UpdateIndicators();
}

void CSpellSigns::UpdateIndicators() {
    // Without an overlay nothing is dropped either; ended signs go at the first update that has
    // one.
    if (!overlay) return;
    const double now = effects.animClock;
    spellsOnUs.erase(std::remove_if(spellsOnUs.begin(), spellsOnUs.end(),
                                    [&](const SpellOnPlayer& s) { return s.until <= now; }),
                     spellsOnUs.end());
    std::vector<std::string> lines;
    for (const SpellOnPlayer& s : spellsOnUs) {
        std::string line = skin.SpellText(s.kind).name;
        // Rounded up, so 1.2 seconds left reads "2s". Ended entries were removed above, so a
        // listed spell never reads "0s".
        if (s.timed) line += " " + std::to_string(static_cast<int>(std::ceil(s.until - now))) + "s";
        else line += " !";
        lines.push_back(line);
    }
    // The view effects of the screen's own clocks, while they run.
    if (effects.jitter.active)
        lines.push_back(skin.SpellText(Code(SpellKind::CRAZY_BLOCKS)).name + " ...");
    if (effects.vortex.active)
        lines.push_back(skin.SpellText(Code(SpellKind::VORTEX)).name + " ...");
    // This may run far more often than the text changes; comparing first raises the flag only when
    // there is something new to draw.
    if (lines != overlay->Indicators()) {
        overlay->SetIndicators(lines);
        indicatorsChanged = true;
    }
}
