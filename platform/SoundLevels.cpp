/*
 * Carries the player's sound levels to and from the settings under the same three names, clamping
 * the volumes on reading only.
 */
#include "SoundLevels.h"

#include <algorithm>

#include "CSettings.h"

SoundLevels SoundLevels::Read(const ISettings& settings) {
    SoundLevels levels;
    levels.music = std::clamp(settings.GetInt(CSettings::MUSIC_VOLUME, FULL), 0, FULL);
    levels.effects = std::clamp(settings.GetInt(CSettings::EFFECTS_VOLUME, FULL), 0, FULL);
    // Only a stored 1 means on; 0, 2 or -1 all read as off.
    levels.effectsOn = settings.GetInt(CSettings::EFFECTS, 1) == 1;
    return levels;
}

void SoundLevels::Write(ISettings& settings) const {
    settings.SetInt(CSettings::MUSIC_VOLUME, music);
    settings.SetInt(CSettings::EFFECTS_VOLUME, effects);
    settings.SetInt(CSettings::EFFECTS, effectsOn ? 1 : 0);
}
