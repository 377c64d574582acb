#pragma once
#include <string>

#include "CDialog.h"

class CSettings;

// "Host a game": the host's name, the session's name, the number of players (an up-down
// list 2, 3, 4, 8, 16, or any value from 2 to 16 typed by hand) and whether to list the game
// on the online games server. Host stores the values and asks the shell to host; Cancel
// goes back to the multiplayer menu.
class CHostDialog final : public CDialog {
public:
    static constexpr int PLAYER_STEPS[] = {2, 3, 4, 8, 16};
    static constexpr int STEP_COUNT = 5;
    // The number of players hosted last, proposed the next time.
    static constexpr const char* PLAYERS_SETTING = "HostPlayers";
    static constexpr int MIN_PLAYERS = 2;
    static constexpr int MAX_PLAYERS = 16;

    // listServerName: the online games server, named on the check box.
    CHostDialog(CSettings& settings, const std::string& listServerName);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    void Accept(IDialogContext& context) override { Host(context); }

    // The arrows: +1 up, -1 down. The field shows the list value at the new position.
    void StepPlayers(int delta);
    // The number field lost the focus: a value outside 2..16 (or no number) becomes 2.
    void CommitPlayersField();
    void Host(IDialogContext& context);

    std::string& NameField() { return name_; }
    std::string& SessionField() { return session_; }
    std::string& PlayersField() { return players_; }
    bool& SubmitBox() { return submit_; }
    const std::string& SubmitLabel() const { return submitLabel_; }

private:
    CSettings& settings_;
    std::string submitLabel_;
    bool listNamed_ = true;  // false: no online games list to submit to
    std::string name_;
    std::string session_;
    std::string players_ = "2";
    int position_ = 0;  // of the up-down list
    bool submit_ = false;
    bool closed_ = false;
};

// The number of players typed in the field: a decimal number from 2 to 16; anything else
// (another number, or text that is not a number) gives 2.
int TypedPlayerCount(const std::string& text);
