#pragma once
#include "CDialog.h"

class CSettings;

// "High Scores": the ten entries, best first, with their places, as Name and Score columns;
// places nobody holds yet stay blank. Closing it goes back to the main menu. Shown after a
// new high score (`newEntry`, its place), that entry is marked and Enter plays again.
class CHighScoreDialog final : public CDialog {
public:
    static constexpr const char* PLAY_AGAIN = "Play again";

    explicit CHighScoreDialog(const CSettings& settings, int newEntry = -1)
        : settings_(settings), newEntry_(newEntry) {}

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    bool Animates() const override { return false; }  // only input changes it
    void Accept(IDialogContext& context) override;

private:
    const CSettings& settings_;
    int newEntry_;
    bool closed_ = false;
};
