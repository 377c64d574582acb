#pragma once
#include <functional>
#include <string>
#include <vector>

#include "CDialog.h"

// "Replays": the recorded rounds, newest first, by the time they started, and under the
// list what the selected one holds (who played, who won, how long); Watch (or a double
// click) plays the one selected, Back returns to the main menu.
class CReplaysDialog final : public CDialog {
public:
    // `files`: the replay files, newest first. `choose` hears the file to watch just before
    // the dialog gives the watch command.
    // `describe` gives the line of details of a file (read once, when it is first selected).
    using Describe = std::function<std::string(const std::string& path)>;
    CReplaysDialog(std::vector<std::string> files, std::function<void(const std::string&)> choose,
                   Describe describe = {});

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    void Accept(IDialogContext& context) override { Watch(context); }

    // "2026-12-18 21:04:05" from "…/20261218-210405.mivreplay" (the file name otherwise).
    static std::string Caption(const std::string& path);
    void Select(int index) { selected_ = index; }
    // The details of the selected replay ("" without a describer).
    const std::string& Details();
    void Watch(IDialogContext& context);

    static constexpr const char* NONE_YET =
        "No rounds recorded yet: every network round and every round against the computer is kept here.";

private:
    std::vector<std::string> files_;
    std::vector<std::string> captions_;
    std::function<void(const std::string&)> choose_;
    Describe describe_;
    std::vector<std::string> details_;
    std::vector<bool> described_;
    int selected_ = 0;
    bool closed_ = false;
};
