#pragma once
#include <string>

#include "CDialog.h"

class CSettings;

// "Single Player": a game alone (with the high-score table), or a game against the
// computer with 1 to 15 opponents of one level, 1 (beginner) to 5 (strong), or of levels
// spread from one level up to a higher one. The choice is kept in the settings for next
// time. Enter plays alone; Esc and Back return to the main menu.
class CSinglePlayerDialog final : public CDialog {
public:
    static constexpr int MIN_OPPONENTS = 1;
    static constexpr int MAX_OPPONENTS = 15;
    static constexpr int DEFAULT_OPPONENTS = 3;
    static constexpr int MIN_LEVEL = 1;
    static constexpr int MAX_LEVEL = 5;
    static constexpr int DEFAULT_LEVEL = 2;

    explicit CSinglePlayerDialog(CSettings& settings);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    void Accept(IDialogContext& context) override { PlayAlone(context); }

    void PlayAlone(IDialogContext& context);
    // Stores the opponents and the level, then asks for the game.
    void PlayComputer(IDialogContext& context);
    void StepOpponents(int delta);  // the arrows, within 1..15
    void SetLevel(int level);       // brought into 1..5; a top level not above it goes
    void SetTopLevel(int level);    // spread up to it; 0 (or not above the level): one level

    int Opponents() const { return opponents_; }
    int Level() const { return level_; }
    int TopLevel() const { return topLevel_; }  // 0: every opponent at Level()
    static const char* LevelName(int level);  // "1 - beginner" ... "5 - strong"

private:
    void Close(IDialogContext& context, ModeCommandId command);

    CSettings& settings_;
    int opponents_;
    int level_;
    int topLevel_;
    bool closed_ = false;
};
