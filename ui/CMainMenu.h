#pragma once
#include <functional>
#include <memory>
#include <string>

#include "CDialog.h"
#include "CMenuPicture.h"

// The main menu: Single Player, Multiplayer (Disconnect while in a network game), Options,
// High Scores, Replays, Help, About, Exit, under the title picture, with Resume above them
// while a game waits under the menu. Every button ends the menu and
// gives its command; closing the menu in any way then gives the resume command, which
// lets a paused solo game go on.
class CMainMenu final : public CDialog {
public:
    // connected: the program is in a network game now (Multiplayer leaves it). Help opens
    // the help inside the game.
    CMainMenu(const std::string& programFolder, bool connected);

    // A solo game is paused under the menu: Single Player asks before throwing it away.
    void SetGameInProgress(bool on) { gameInProgress_ = on; }
    // A round of ours is being played (alone, against the computer or with others): Exit
    // asks before throwing it away.
    void SetRoundPlaying(bool on) { roundPlaying_ = on; }
    // Watching a network game: a Take a Table button above the others.
    void SetWatching(bool on) { watching_ = on; }
    // A game waits under the menu: Resume, at the top, goes back to it.
    bool OffersResume() const { return gameInProgress_ || roundPlaying_ || connected_; }
    static constexpr const char* RESUME = "Resume";
    void Resume(IDialogContext& context);
    static constexpr const char* EXIT_CAPTION = "Exit";
    static constexpr const char* EXIT_QUESTION = "A game is in progress. Quit Mivara anyway?";
    static constexpr const char* TAKE_TABLE = "Take a Table";
    void TakeTable(IDialogContext& context);
    static constexpr const char* NEW_GAME_CAPTION = "Single Player";
    static constexpr const char* NEW_GAME_QUESTION =
        "A game is in progress. Abandon it and start a new one?";


    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    bool Animates() const override { return false; }  // only input changes it
    void ReleasePictures() override;

    // The button actions, as the buttons call them.
    void Choose(IDialogContext& context, int button);

    // Buttons, top to bottom.
    enum Button { SINGLE_PLAYER, MULTIPLAYER, OPTIONS, HIGH_SCORES, REPLAYS, HELP, ABOUT, EXIT, BUTTONS };
    static const char* Label(int button);
    // The file the button's picture comes from.
    const std::string& PicturePath(int button) const { return pictures_[button]->Path(); }

private:
    void Close(IDialogContext& context);
    // Asks `text`, No by default; Yes chooses `button` again without asking.
    void Ask(IDialogContext& context, const char* caption, const char* text, int button);
    bool abandoned_ = false;  // the held game was given up for a new one

    std::string programFolder_;
    bool connected_;
    std::unique_ptr<CMenuPicture> pictures_[BUTTONS];
    CMenuPicture resumePicture_;
    CMenuPicture title_;
    bool closed_ = false;
    bool gameInProgress_ = false;
    bool watching_ = false;
    bool roundPlaying_ = false;
    bool asking_ = false;  // the question over the menu waits for its answer
};
