#pragma once
#include <string>

#include "CDialog.h"
#include "CMenuPicture.h"

// The title picture and who made the game. OK (or Esc) goes back to the main menu.
class CAboutBox final : public CDialog {
public:
    // webAddress: the game's web site, shown on the third line.
    CAboutBox(const std::string& programFolder, std::string webAddress);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    bool Animates() const override { return false; }  // only input changes it
    void Accept(IDialogContext& context) override { Cancel(context); }
    void ReleasePictures() override { title_.Release(); }

private:
    CMenuPicture title_;
    std::string webAddress_;
    bool closed_ = false;
};
