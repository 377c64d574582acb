#pragma once

class ISettings;

// The levels a player sets in Options, on the game's 0-100 scale. The game's own levels
// (music at 30, each effect at 25) are scaled by these; switching the effects off keeps
// their level for when they come back.
struct SoundLevels {
    static constexpr int FULL = 100;
    int music = FULL;
    int effects = FULL;
    bool effectsOn = true;

    // From the settings; a missing value is full or on, a number outside 0..100 is held to it.
    static SoundLevels Read(const ISettings& settings);
    void Write(ISettings& settings) const;
    bool operator==(const SoundLevels& o) const {
        return music == o.music && effects == o.effects && effectsOn == o.effectsOn;
    }
};
