#pragma once
#include <SDL.h>

#include <array>
#include <string>

class CSettings;
class ISettings;

// What a key can do in a game. The sixteen targets cast the top spell at table 1..16.
enum class Control {
    Left,
    Right,
    Rotate,
    FastDrop,
    CastAuto,
    Target1,
    Target16 = Target1 + 15,
    Menu,
    Minimise,
};
constexpr int CONTROL_COUNT = static_cast<int>(Control::Minimise) + 1;
constexpr int TARGET_COUNT = 16;
inline Control TargetControl(int table) {  // table 1..16
    return static_cast<Control>(static_cast<int>(Control::Target1) + table - 1);
}
inline int TargetOf(Control c) {  // 1..16, 0 for a control that is no target
    const int n = static_cast<int>(c) - static_cast<int>(Control::Target1) + 1;
    return n >= 1 && n <= TARGET_COUNT ? n : 0;
}

// The player's keys: one key per control, no key for two controls, and the timing of held
// left and right. The defaults are the game's own keys: the arrows, Space, the digit row 1..0
// (by position, whatever the layout prints on it), A Z E R T Y (by letter), Esc and B.
// Esc always opens the menu besides whatever key Menu has, and is never given to another
// control: it is how a player gets out of anything.
//
// Kept in the settings as SDL key names ("KeyLeft=Left", "KeyTarget11=A"); a missing,
// empty or unknown name is the default. Used on the window thread.
class CKeyBindings {
public:
    static constexpr int DEFAULT_REPEAT_DELAY_MS = 500;  // a desktop's usual key repeat
    static constexpr int DEFAULT_REPEATS_PER_SECOND = 30;
    static constexpr int MIN_REPEAT_DELAY_MS = 100, MAX_REPEAT_DELAY_MS = 1000;
    static constexpr int MIN_REPEATS_PER_SECOND = 5, MAX_REPEATS_PER_SECOND = 60;

    CKeyBindings();  // the defaults

    static CKeyBindings Read(const ISettings& settings);
    // Every key and the timing in one rewrite of the file; false when it failed.
    bool Write(CSettings& settings) const;

    SDL_Keycode Key(Control control) const { return keys[Index(control)]; }
    // The control `key` is given to; false when none.
    bool ControlFor(SDL_Keycode key, Control& control) const;
    // Gives `key` to `control`. Refused, with a sentence for the player in `refusal`, when
    // another control has it or it cannot be given.
    bool Bind(Control control, SDL_Keycode key, std::string& refusal);
    void RestoreDefaults();

    int RepeatDelayMs() const { return repeatDelayMs; }
    int RepeatsPerSecond() const { return repeatsPerSecond; }
    void SetRepeat(int delayMs, int perSecond);

    // "Move left", "Cast at table 12"...; and a key's name as the player sees it.
    static std::string ControlName(Control control);
    static std::string KeyName(SDL_Keycode key);
    static std::string SettingName(Control control);  // "KeyLeft", "KeyTarget12"...
    static constexpr const char* REPEAT_DELAY = "KeyRepeatDelay";
    static constexpr const char* REPEAT_RATE = "KeyRepeatRate";

    bool operator==(const CKeyBindings& o) const {
        return keys == o.keys && repeatDelayMs == o.repeatDelayMs &&
               repeatsPerSecond == o.repeatsPerSecond;
    }

private:
    static size_t Index(Control c) { return static_cast<size_t>(c); }
    static SDL_Keycode DefaultKey(Control control);

    std::array<SDL_Keycode, CONTROL_COUNT> keys{};
    int repeatDelayMs = DEFAULT_REPEAT_DELAY_MS;
    int repeatsPerSecond = DEFAULT_REPEATS_PER_SECOND;
};
