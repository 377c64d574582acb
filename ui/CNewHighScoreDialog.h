#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "CDialog.h"

class CSettings;

// "New high score": asks the player's name after a solo game whose score belongs in the
// table. OK puts the entry in and stores the table; Cancel stores nothing. Either way the
// high-score table is shown next.
class CNewHighScoreDialog final : public CDialog {
public:
    static constexpr const char* CONGRATULATIONS =
        "CONGRATULATIONS ! \n \n You made a new high score, please enter your name.";

    CNewHighScoreDialog(CSettings& settings, uint32_t score) : settings_(settings), score_(score) {}

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    void Accept(IDialogContext& context) override { Ok(context); }

    std::string& NameField() { return name_; }
    // Told the place (0 = best) the entry took when OK stored it.
    void OnStored(std::function<void(int place)> stored) { stored_ = std::move(stored); }
    void Ok(IDialogContext& context);

private:
    void Close(IDialogContext& context);

    CSettings& settings_;
    uint32_t score_;
    std::string name_;
    std::function<void(int)> stored_;
    bool focusName_ = true;
    bool closed_ = false;
};
