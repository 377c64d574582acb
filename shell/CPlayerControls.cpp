// SPDX-License-Identifier: GPL-3.0-or-later
// The player's controls in a game, from the keyboard (the keys the player chose) and from
// gamepads: one path from a control to the engine, held left and right repeated by the game.
#include <algorithm>

#include "CPlayerControls.h"

#include "CDialogHost.h"
#include "CGameApp.h"
#include "CGameScreen.h"
#include "InputMapping.h"

namespace {

// What holds a control down. A control acts when its first holder presses and, for the
// fast drop, ends when its last holder lets go.
constexpr uint32_t SOURCE_KEYBOARD = 1;
constexpr uint32_t SOURCE_PAD_DPAD = 2;    // the d-pad or the stick
constexpr uint32_t SOURCE_PAD_BUTTON = 4;  // a face button
constexpr uint32_t SOURCE_PAD_TRIGGER = 8;

bool Repeats(Control c) {
    return c == Control::Left || c == Control::Right;
}

// A key that types a character (letters, digits, Space) belongs to the chat line while the
// player writes one; the arrows and the like still play.
bool TypesText(SDL_Keycode key) {
    return !(key & SDLK_SCANCODE_MASK) && key >= 32 && key != 127;
}

int RepeatId(Control c, uint32_t source) {
    return static_cast<int>(c) * 16 + static_cast<int>(source);
}

}  // namespace

void CPlayerControls::Load(const CSettings& settings) {
    keys = CKeyBindings::Read(settings);
    repeat.SetTiming(keys.RepeatDelayMs(), keys.RepeatsPerSecond());
}

// A control is held by its sources whether or not the game takes keys at that moment (the
// piece may just have landed): a held fast drop goes on through the landing into the next
// piece, as it does in the engine, and always ends when the last holder lets go; held left
// and right go on repeating once the next piece is there.
void CPlayerControls::ControlDown(Control control, uint32_t source) {
    // While the controls are exchanged the control does what its partner does; it is held
    // as that, so that its release ends what its press began.
    const Control acting = ExchangedControl(control, Inverted());
    uint32_t& holders = held[static_cast<size_t>(acting)];
    const bool first = holders == 0;
    holders |= source;
    if (Repeats(acting))
        repeat.Press(RepeatId(acting, source), SDL_GetTicks());
    if (acting == Control::FastDrop) {
        SyncFastDrop();
        return;
    }
    CGameEngine* engine = app.SessionEngine();
    if (!KeysActive() || !engine || (!first && Repeats(acting)))
        return;
    const KeyAction action = ControlAction(acting, true);
    if (action.action != PlayerAction::NONE)
        engine->KeyAction(action.action, action.a, action.b);
}

void CPlayerControls::ControlUp(Control control, uint32_t source) {
    for (Control acting : {control, ExchangedControl(control, true)}) {
        uint32_t& holders = held[static_cast<size_t>(acting)];
        if (!(holders & source))
            continue;
        holders &= ~source;
        repeat.Release(RepeatId(acting, source));
        if (acting == Control::FastDrop)
            SyncFastDrop();
        return;
    }
}

void CPlayerControls::SyncFastDrop() {
    CGameEngine* engine = app.SessionEngine();
    if (fastDropEngine != engine)
        fastDropEngine = nullptr;  // a new game knows nothing of the last one's drop
    const bool wanted = held[static_cast<size_t>(Control::FastDrop)] != 0;
    if (!engine || wanted == (fastDropEngine != nullptr))
        return;
    if (wanted && !KeysActive())
        return;  // starts with the next piece
    const KeyAction action = ControlAction(Control::FastDrop, wanted);
    engine->KeyAction(action.action, action.a, action.b);
    fastDropEngine = wanted ? engine : nullptr;
}

void CPlayerControls::ReleaseAll() {
    held.fill(0);
    repeat.ReleaseAll();
    SyncFastDrop();
}

void CPlayerControls::RepeatHeld() {
    SyncFastDrop();
    CGameEngine* engine = app.SessionEngine();
    if (repeat.NextIn(SDL_GetTicks()) < 0 || !KeysActive() || !engine)
        return;
    const uint64_t now = SDL_GetTicks();
    for (Control c : {Control::Left, Control::Right}) {
        for (uint32_t source : {SOURCE_KEYBOARD, SOURCE_PAD_DPAD}) {
            const KeyAction action = ControlAction(c, true);
            for (int n = repeat.Due(RepeatId(c, source), now); n > 0; --n)
                engine->KeyAction(action.action, action.a, action.b);
        }
    }
}

void CPlayerControls::Cast(int32_t target) {
    CGameEngine* engine = app.SessionEngine();
    if (!KeysActive() || !engine)
        return;
    if (target == TARGET_AUTO)
        engine->KeyAction(PlayerAction::CAST, TARGET_AUTO, engine->IsTopSpellDefensive());
    else
        engine->KeyAction(PlayerAction::CAST, TableNumberForKey(target, app.Screen()->OwnTableDisplay()), 0);
}

bool CPlayerControls::KeyDown(const SDL_KeyboardEvent& key) {
    Control control;
    if (!keys.ControlFor(key.keysym.sym, control))
        return false;
    if (app.ChatActive() && TypesText(key.keysym.sym))
        return true;
    switch (control) {
        case Control::Left:
        case Control::Right:
        case Control::Rotate:
        case Control::FastDrop:
            // Held: the game repeats left and right itself, not at the desktop's pace. A held
            // rotate key turns on with the desktop's repeat, as it always has.
            if (!key.repeat || ExchangedControl(control, Inverted()) == Control::Rotate)
                ControlDown(control, SOURCE_KEYBOARD);
            return true;
        case Control::Menu:
            if (!key.repeat)
                app.ModeCommand(ModeCommandId::MAIN_MENU);
            return true;
        case Control::Minimise:
            // the key alone: with a modifier it is someone's shortcut, not ours
            if (!key.repeat && !(key.keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI)) &&
                app.Window())
                SDL_MinimizeWindow(app.Window());
            return true;
        case Control::CastAuto:
            if (!key.repeat)
                Cast(TARGET_AUTO);  // one press, one spell
            return true;
        default:
            if (!key.repeat)
                Cast(TargetOf(control));
            return true;
    }
}

void CPlayerControls::KeyUp(const SDL_KeyboardEvent& key) {
    Control control;
    if (keys.ControlFor(key.keysym.sym, control))
        ControlUp(control, SOURCE_KEYBOARD);
}

namespace {

using PadInput = CGamepads::Input;
using NavPress = CDialogNavigation::Press;

// In menus and dialogs the pad goes through the keyboard's navigation.
struct PadNavigation {
    PadInput input;
    NavPress press;
};
constexpr PadNavigation PAD_NAVIGATION[] = {
    {PadInput::Up, NavPress::Up},      {PadInput::Down, NavPress::Down},
    {PadInput::Left, NavPress::Left},  {PadInput::Right, NavPress::Right},
    {PadInput::A, NavPress::Activate}, {PadInput::B, NavPress::Back},
    {PadInput::Start, NavPress::Back},
};

// In a game: the pad's inputs that hold a control, each with the source it holds it by.
struct PadControl {
    PadInput input;
    Control control;
    uint32_t source;
};
constexpr PadControl PAD_CONTROLS[] = {
    {PadInput::Left, Control::Left, SOURCE_PAD_DPAD},
    {PadInput::Right, Control::Right, SOURCE_PAD_DPAD},
    {PadInput::Up, Control::Rotate, SOURCE_PAD_DPAD},
    {PadInput::A, Control::Rotate, SOURCE_PAD_BUTTON},
    {PadInput::Down, Control::FastDrop, SOURCE_PAD_DPAD},
    {PadInput::B, Control::FastDrop, SOURCE_PAD_BUTTON},
    {PadInput::RightTrigger, Control::FastDrop, SOURCE_PAD_TRIGGER},
};

}  // namespace

void CPlayerControls::PadEvent(const SDL_Event& event) {
    if (!pads)
        return;
    std::vector<CGamepads::Change> changes;
    pads->HandleEvent(event, changes);
    for (const CGamepads::Change& c : changes) {
        // A release under a dialog still reaches the game: it lets go of what the press held.
        if (c.down && app.DialogOpen()) {
            for (const PadNavigation& n : PAD_NAVIGATION)
                if (n.input == c.input)
                    app.Dialogs().Navigation().AddPress(n.press);
            continue;
        }
        for (const PadControl& p : PAD_CONTROLS) {
            if (p.input != c.input)
                continue;
            if (c.down)
                ControlDown(p.control, p.source);
            else
                ControlUp(p.control, p.source);
        }
        if (!c.down)
            continue;
        if (c.input == PadInput::X)
            Cast(TARGET_AUTO);
        else if (c.input == PadInput::Y)
            Cast(padTarget);
        else if (c.input == PadInput::LeftShoulder || c.input == PadInput::RightShoulder)
            StepPadTarget(c.input == PadInput::RightShoulder ? 1 : -1);
        else if (c.input == PadInput::Start)
            app.ModeCommand(ModeCommandId::MAIN_MENU);
    }
}

void CPlayerControls::StepPadTarget(int step) {
    CGameScreen* screen = app.Screen();
    if (!KeysActive() || !screen)
        return;
    const int count = std::max(1, static_cast<int>(app.TableCount()));
    padTarget = (padTarget - 1 + step + count) % count + 1;
    screen->AddGameMessage("Y casts at table " + std::to_string(padTarget) +
                           (padTarget == 1 ? " (your own)" : ""));
}

bool CPlayerControls::KeysActive() const {
    const CGameScreen* screen = app.Screen();
    return screen && screen->KeysActive();
}

bool CPlayerControls::Inverted() const {
    const CGameScreen* screen = app.Screen();
    return screen && screen->InvertedControls();
}
