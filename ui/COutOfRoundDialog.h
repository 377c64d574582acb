#pragma once
#include "CDialog.h"

// Out of a round against the computer while the bots play on: Retry starts a new round at
// once, Watch closes this and lets the player watch the round to its end, Leave leaves the
// game for the main menu. Enter is Retry; Esc is Watch (nothing is lost by it).
class COutOfRoundDialog final : public CDialog {
public:
    static constexpr const char* TEXT = "You are out. The others play on.";
    enum Button { RETRY, WATCH, LEAVE, BUTTONS };
    static const char* Label(int button);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override { Choose(context, WATCH); }
    void Accept(IDialogContext& context) override { Choose(context, RETRY); }
    bool Animates() const override { return false; }  // only input changes it

    void Choose(IDialogContext& context, int button);

private:
    bool closed_ = false;
};
