#pragma once
#include "CDialog.h"

class CSettings;

// "High Scores": the ten entries, best first, as Name and Score columns. Closing it in any
// way goes back to the main menu.
class CHighScoreDialog final : public CDialog {
public:
    explicit CHighScoreDialog(const CSettings& settings) : settings_(settings) {}

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    bool Animates() const override { return false; }  // only input changes it
    void Accept(IDialogContext& context) override { Cancel(context); }

private:
    const CSettings& settings_;
    bool closed_ = false;
};
