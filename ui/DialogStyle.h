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
};

// Asks fontconfig for the dialog face, regular and bold. Only files of that very family are
// taken: a substitute would not be the game's face, and ImGui's own font is the fallback.
DialogFontFiles FindDialogFonts();
// Starts the search of FindDialogFonts on a thread of its own: reading fontconfig's
// configuration and caches takes a while, which start-up spends on other things. The
// next FindDialogFonts takes its result.
void PrefetchDialogFonts();

// Adds a face of the file at the dialogs' size with the characters of `ranges` (ImGui's
// zero-ended pairs, kept as long as the atlas), merged into the last face added or as a
// font of its own; null when the file is not a font ImGui can read.
ImFont* AddDialogFace(ImFontAtlas& atlas, const std::string& path, const ImWchar* ranges,
                      bool merge = false, int faceIndex = 0);

// The current context's bold face, or null when it has none.
ImFont* DialogBoldFont();

// Sizes, roundings and colours of the dialogs.
void ApplyDialogStyle(ImGuiStyle& style);

// The gold of the titles, and of the windows' edges.
ImVec4 DialogGold();
ImVec4 DialogEdgeGold();
