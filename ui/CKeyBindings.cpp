/*
 * Keeps one key per control and turns a pressed key back into its control by searching the array.
 * Bind guards the rule that no two controls share a key, and Read passes every stored key through
 * it, so a settings file cannot break that rule. A control without a key holds SDLK_UNKNOWN. Write
 * and Read work as a pair: an empty name stands for the default in both.
 */
#include "CKeyBindings.h"

#include <algorithm>

#include "CSettings.h"

namespace {

// Indexed by Control, as is SETTINGS below, so both must follow the enum's order from Left up to
// the entry before Target1.
constexpr const char* NAMES[] = {"Move left", "Move right", "Rotate colours", "Drop fast",
                                 "Cast at the automatic target"};
// These names are looked up in the stored settings: after a rename, a player's saved key is no
// longer found and the default returns.
constexpr const char* SETTINGS[] = {"KeyLeft", "KeyRight", "KeyRotate", "KeyFastDrop", "KeyCast"};
// Tables 11..16: the top row's letters on the keyboards the game was first played on.
constexpr SDL_Keycode LETTER_TARGETS[] = {SDLK_a, SDLK_z, SDLK_e, SDLK_r, SDLK_t, SDLK_y};

}  // namespace

CKeyBindings::CKeyBindings() {
    RestoreDefaults();
}

SDL_Keycode CKeyBindings::DefaultKey(Control control) {
    switch (control) {
        case Control::Left:
            return SDLK_LEFT;
        case Control::Right:
            return SDLK_RIGHT;
        case Control::Rotate:
            return SDLK_UP;
        case Control::FastDrop:
            return SDLK_DOWN;
        case Control::CastAuto:
            return SDLK_SPACE;
        case Control::Menu:
            return SDLK_ESCAPE;
        case Control::Minimise:
            return SDLK_b;
        default:
            break;
    }
    // Gives 0 for a control that is no target, which passes both tests below and ends at
    // SDLK_UNKNOWN.
    const int table = TargetOf(control);
    if (table >= 1 && table <= 10) {
        // The digit row by position: what the layout types there (on AZERTY "&" for 1).
        const SDL_Keycode key =
            SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + table - 1));
        // Used when the layout has no key there. Table 10 needs its own case: 0 sits after 9 on
        // the row, but its key code comes before that of 1, so SDLK_1 + 9 would be the colon.
        return key != SDLK_UNKNOWN ? key : (table == 10 ? SDLK_0 : SDLK_1 + table - 1);
    }
    // Table 11 takes entry 0 (A) and table 16 entry 5 (Y).
    if (table >= 11)
        return LETTER_TARGETS[table - 11];
    return SDLK_UNKNOWN;
}

void CKeyBindings::RestoreDefaults() {
    for (int i = 0; i < CONTROL_COUNT; ++i) keys[i] = DefaultKey(static_cast<Control>(i));
    repeatDelayMs = DEFAULT_REPEAT_DELAY_MS;
    repeatsPerSecond = DEFAULT_REPEATS_PER_SECOND;
}

bool CKeyBindings::ControlFor(SDL_Keycode key, Control& control) const {
    // Without this test an unknown key would match the first control that has no key.
    if (key == SDLK_UNKNOWN)
        return false;
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        if (keys[i] == key) {
            control = static_cast<Control>(i);
            return true;
        }
    }
    return false;
}

bool CKeyBindings::Bind(Control control, SDL_Keycode key, std::string& refusal) {
    if (key == SDLK_UNKNOWN) {
        refusal = "This key cannot be used.";
        return false;
    }
    if (key == SDLK_ESCAPE && control != Control::Menu) {
        refusal = "Esc always opens the menu: choose another key for " + ControlName(control) + ".";
        return false;
    }
    Control holder;
    // The order matters: holder is set only when ControlFor returns true. Giving a control the key
    // it already has is accepted.
    if (ControlFor(key, holder) && holder != control) {
        refusal = KeyName(key) + " is already the key for " + ControlName(holder) +
                  ". Give that a new key first.";
        return false;
    }
    // The control's former key is overwritten, and so is free for another control.
    keys[Index(control)] = key;
    return true;
}

void CKeyBindings::SetRepeat(int delayMs, int perSecond) {
    // Out-of-range values are pulled to the nearest limit: a delay of 50 becomes 100, and 5000
    // becomes 1000.
    repeatDelayMs = std::clamp(delayMs, MIN_REPEAT_DELAY_MS, MAX_REPEAT_DELAY_MS);
    repeatsPerSecond = std::clamp(perSecond, MIN_REPEATS_PER_SECOND, MAX_REPEATS_PER_SECOND);
}

std::string CKeyBindings::ControlName(Control control) {
    const int i = static_cast<int>(control);
    if (i >= 0 && i < static_cast<int>(Control::Target1))
        return NAMES[i];
    if (const int table = TargetOf(control))
        return "Cast at table " + std::to_string(table);
    if (control == Control::Menu)
        return "Main menu";
    if (control == Control::Minimise)
        return "Minimise the game";
    return "";
}

std::string CKeyBindings::SettingName(Control control) {
    const int i = static_cast<int>(control);
    if (i >= 0 && i < static_cast<int>(Control::Target1))
        return SETTINGS[i];
    if (const int table = TargetOf(control))
        return "KeyTarget" + std::to_string(table);
    if (control == Control::Menu)
        return "KeyMenu";
    if (control == Control::Minimise)
        return "KeyMinimise";
    return "";
}

std::string CKeyBindings::KeyName(SDL_Keycode key) {
    const char* name = SDL_GetKeyName(key);
    // Copied into a string at once, since SDL may reuse its buffer on the next call.
    return name && *name ? name : "(none)";
}

CKeyBindings CKeyBindings::Read(const ISettings& settings) {
    CKeyBindings b;
    // A hand-edited file may give one key twice: the first control keeps it, a later one
    // keeps its default when that is free, else has no key.
    std::array<SDL_Keycode, CONTROL_COUNT> wanted = b.keys;
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        const std::string name = settings.GetString(SettingName(static_cast<Control>(i)), "");
        const SDL_Keycode key = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
        // A name that fails here leaves the default already in wanted.
        if (key != SDLK_UNKNOWN && (key != SDLK_ESCAPE || i == static_cast<int>(Control::Menu)))
            wanted[i] = key;
    }
    // The defaults must go before binding starts. Otherwise a player who swapped left and right
    // would be refused, because each key would still belong to the other control.
    b.keys.fill(SDLK_UNKNOWN);
    std::string ignored;
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        const Control c = static_cast<Control>(i);
        // If KeyLeft and KeyRight both name X, Left gets X and Right falls back to the right
        // arrow. If an earlier control took that arrow, the second Bind fails too and Right stays
        // without a key.
        if (!b.Bind(c, wanted[i], ignored))
            b.Bind(c, DefaultKey(c), ignored);
    }
    // Goes through SetRepeat so that stored numbers are clamped like any others.
    b.SetRepeat(settings.GetInt(REPEAT_DELAY, DEFAULT_REPEAT_DELAY_MS),
                settings.GetInt(REPEAT_RATE, DEFAULT_REPEATS_PER_SECOND));
    return b;
}

bool CKeyBindings::Write(CSettings& settings) const {
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        const Control c = static_cast<Control>(i);
        // A default is written empty, so that the digit row follows the layout in use.
        values.emplace_back(SettingName(c), keys[i] == DefaultKey(c) ? "" : KeyName(keys[i]));
    }
    values.emplace_back(REPEAT_DELAY, std::to_string(repeatDelayMs));
    values.emplace_back(REPEAT_RATE, std::to_string(repeatsPerSecond));
    return settings.WriteAll(values);
}
