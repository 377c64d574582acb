/*
 * Turns controls and number keys into what the game acts on, by fixed rules that keep no state:
 * ExchangedControl yields a control that ControlAction can take in turn.
 */
#include "InputMapping.h"

Control ExchangedControl(Control control, bool exchanged) {
    if (!exchanged) return control;
    switch (control) {
        case Control::Left: return Control::Right;
        case Control::Right: return Control::Left;
        case Control::Rotate: return Control::FastDrop;
        case Control::FastDrop: return Control::Rotate;
        default: return control;
    }
}

KeyAction ControlAction(Control control, bool down) {
    switch (control) {
        case Control::Left: return down ? KeyAction{PlayerAction::LEFT} : KeyAction{};
        case Control::Right: return down ? KeyAction{PlayerAction::RIGHT} : KeyAction{};
        case Control::Rotate: return down ? KeyAction{PlayerAction::ROTATE} : KeyAction{};
        case Control::FastDrop: return {PlayerAction::FAST_DROP, down ? 0 : 1};
        default: return {};
    }
}

int32_t TableNumberForKey(int keyNumber, int32_t ownTable) {
    // With ownTable 2, key 1 gives 3, key 3 gives 1 and key 2 stays 2; with -1, key 1 gives 0.
    if (keyNumber == 1) return ownTable + 1;
    if (keyNumber == ownTable + 1) return 1;
    return keyNumber;
}
