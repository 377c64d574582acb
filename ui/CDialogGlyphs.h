#pragma once
#include <imgui.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DialogStyle.h"

// The dialogs' font atlas, small at first and grown as the texts need: the dialog face's
// Latin ranges, regular and bold, and then each character a text shows that the atlas
// lacks. Such a character is looked up once through fontconfig, as the game screen's texts
// do: from the dialog face itself when it has it (Cyrillic, Greek), or from the face that
// has it (CJK, Hangul, symbols), merged into both weights. Characters beyond the Basic
// Multilingual Plane stay out: ImGui's characters are 16 bits wide here.
// One per ImGui context, living as long as it: the atlas keeps pointers to the ranges.
class CDialogGlyphs {
public:
    explicit CDialogGlyphs(DialogFontFiles files);

    // Builds the current context's atlas with every character wanted so far. False, and
    // ImGui's default font, when the regular face cannot be read.
    bool Build();
    // Notes the characters of the UTF-8 `text` that the atlas lacks; true when some of
    // them can be added (Build again before the next frame).
    bool Want(std::string_view text);
    bool Pending() const { return pending_; }

    // Takes what ImGui's log gathers of the texts the frames show (see ListenToShownTexts):
    // the log ends in the clipboard, whose setter this puts itself before. A copy to the
    // clipboard (Ctrl+C in a field) still reaches the one set before.
    void HearShownTexts(ImGuiIO& io);

private:
    static void SetClipboard(void* self, const char* text);

    using Face = std::pair<std::string, int>;  // file, index in a collection

    DialogFontFiles files_;
    bool pending_ = false;
    std::set<uint32_t> asked_;                    // looked up once, whether a face had it
    std::vector<ImWchar> own_;                    // the dialog face's ranges, extras included
    std::map<Face, std::vector<ImWchar>> merged_;  // other faces' characters, as ranges
    void (*clipboard_)(void*, const char*) = nullptr;
    void* clipboardData_ = nullptr;
};

// Starts ImGui's log of the texts drawn, unless it runs (opening no tree nodes for it).
// ImGui ends the log at the end of each top-level window or pop-up, so it is started again
// before each: after NewFrame, before a dialog's or box's window, after a combo's list.
void ListenToShownTexts();
