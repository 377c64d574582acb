#pragma once
#include <imgui.h>

#include <string>

// The dialogs' look: the game's face (DejaVu Sans) and the colours of the skin, deep blue
// panels with gold edges and light text, so that the menus belong to the game screen they
// are drawn over.

// The text height of the dialogs, in pixels: readable on the 800 x 600 screen as on larger
// ones.
constexpr float DIALOG_FONT_PIXELS = 16.0f;
constexpr const char* DIALOG_FONT_FAMILY = "DejaVu Sans";

struct DialogFontFiles {
    std::string regular;  // "" when the face is not installed
    std::string bold;     // "" when there is no bold face (titles and buttons stay regular)
    // A face with the common CJK characters, merged into the regular one so that names in
    // those scripts show in the dialogs; "" when none is installed.
    std::string cjk;
    int cjkIndex = 0;  // the face's number in a collection (.ttc)
};

// Asks fontconfig for the dialog face, regular and bold. Only files of that very family are
// taken: a substitute would not be the game's face, and ImGui's own font is the fallback.
DialogFontFiles FindDialogFonts();
// Starts the search of FindDialogFonts on a thread of its own: reading fontconfig's
// configuration and caches takes a while, which start-up spends on other things. The
// next FindDialogFonts takes its result.
void PrefetchDialogFonts();

// Puts the dialog fonts into the current ImGui context's atlas: the regular face first (the
// default font), the bold one after it. With no readable regular file, ImGui's default font
// is used instead. True when the regular face was loaded.
bool LoadDialogFonts(const DialogFontFiles& files);

// The current context's bold face, or null when it has none.
ImFont* DialogBoldFont();

// Sizes, roundings and colours of the dialogs.
void ApplyDialogStyle(ImGuiStyle& style);

// The gold of the titles, and of the windows' edges.
ImVec4 DialogGold();
ImVec4 DialogEdgeGold();
