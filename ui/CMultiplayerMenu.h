/*
 * Declares a menu that is left by a single choice, with closed_ remembering that it was made.
 */
#pragma once
#include <string>

#include "CDialog.h"
#include "CMenuPicture.h"

// Host Game, Join Game, Back. Esc is Back.
class CMultiplayerMenu final : public CDialog {
public:
    explicit CMultiplayerMenu(const std::string& programFolder);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    bool Animates() const override { return false; }  // only input changes it
    void ReleasePictures() override;

    // BUTTONS is the number of real buttons, so new ones go before it.
    enum Button { HOST_GAME, JOIN_GAME, BACK, BUTTONS };
    void Choose(IDialogContext& context, int button);

private:
    CMenuPicture host_;
    CMenuPicture join_;
    CMenuPicture back_;
    bool closed_ = false;
};
