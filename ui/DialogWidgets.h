#pragma once
#include <imgui.h>

#include <initializer_list>
#include <string>
#include <vector>

class CMenuPicture;
struct SDL_Renderer;

// Small pieces shared by the dialogs' drawing. Call inside the ImGui frame.

// Begins a dialog window centred on the game screen. A caption that is only an id
// ("###MainMenu") gives a window without a title bar. Always pair with ImGui::End().
bool BeginDialogWindow(const char* caption, int screenWidth, int screenHeight,
                       ImGuiWindowFlags extraFlags = 0);

// The title bars' look (the bold face, in gold) around the Begin of a window or popup,
// which draws the title; the window's contents keep the regular look. Ends right after the
// Begin, before anything is drawn in the window.
class CTitleLook {
public:
    CTitleLook();
    ~CTitleLook();
    CTitleLook(const CTitleLook&) = delete;
    CTitleLook& operator=(const CTitleLook&) = delete;

private:
    bool bold_;
};

// A dialog's push button: ImGui::Button with a bold label and a light upper half, like the
// skin's buttons. True when clicked.
bool DialogButton(const char* label, const ImVec2& size = ImVec2(0.0f, 0.0f));

// A flat menu button showing its picture (at `scale` of its size), or its label as a text
// button of the given width when the picture is missing. True when clicked.
bool PictureButton(const char* label, CMenuPicture& picture, SDL_Renderer* renderer,
                   float textWidth, float scale = 1.0f);

// The scale (at most 1) at which a dialog `height` pixels high, framed by the window's
// padding, fits a screen `screenHeight` high with a margin.
float FitScale(float height, int screenHeight);

// A single-line text field bound to a std::string, holding at most maxLength bytes.
bool TextField(const char* id, std::string& text, size_t maxLength,
               ImGuiInputTextFlags flags = 0);

// ImGui::BeginCombo that Enter opens when it has the focus (Enter then picks in its list).
bool BeginDialogCombo(const char* id, const char* preview);

// A list box whose entries the arrows go through one by one (ImGui::BeginListBox's are
// passed over as one item). Pair with EndDialogList when true.
bool BeginDialogList(const char* id, const ImVec2& size);
void EndDialogList();

// An entry of a list box: the selection follows the focus, so Up and Down choose.
bool ListEntry(const char* label, bool selected, ImGuiSelectableFlags flags = 0);

// ImGui::BeginTabItem whose page follows the focus (Left and Right turn the pages) and that
// Enter shows rather than ending the dialog. Pair with ImGui::EndTabItem when true.
bool BeginDialogTab(const char* label);

// Where the fields start after a column of these labels (for ImGui::SameLine), measured
// in the current font, so that no label runs into its field.
float LabelColumn(std::initializer_list<const char*> labels);

// Moves the cursor so that a row of `items` items of the given width, side by side, is
// centred in the current window's width.
void CentreRow(int items, float itemWidth);

// Text centred in the current window's width.
void CentredText(const std::string& text);

// The push buttons the frame being built shows, each with its label (what follows "##"
// left out) and its centre in game-screen points: scripts that drive the program click
// them by name. The dialog host forgets them as each frame begins.
struct ShownButton {
    std::string label;
    float x = 0.0f, y = 0.0f;
};
void ForgetShownButtons();
const std::vector<ShownButton>& ShownButtons();
// Right after a button: notes it (DialogButton and PictureButton do).
void NoteShownButton(const char* label);
