#pragma once
#include <string>
#include <vector>

#include "CDialog.h"
#include "HelpPage.h"

// Help inside the game: the help page's sections listed on the left (Up and Down choose),
// the chosen one on the right (the wheel, Page Up and Page Down scroll it). Back (or Esc)
// goes back to the main menu.
class CHelpDialog final : public CDialog {
public:
    // Reads programFolder/help/index.html.
    explicit CHelpDialog(const std::string& programFolder);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    bool Animates() const override { return false; }  // only input changes it

    // Shown in place of the sections when the page cannot be read.
    static constexpr const char* MISSING = "The help page could not be read:";
    const std::vector<HelpSection>& Sections() const { return sections_; }
    const std::string& PagePath() const { return page_; }
    void Show(int section) { shown_ = section; }

private:
    void DrawSection(const HelpSection& section, float width);

    std::string page_;
    std::vector<HelpSection> sections_;
    int shown_ = 0;
    int scrolledFor_ = -1;  // the section the text pane was last scrolled to the top for
    bool closed_ = false;
};
