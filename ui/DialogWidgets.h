#pragma once
#include <imgui.h>

#include <string>

class CMenuPicture;
struct SDL_Renderer;

// Small pieces shared by the dialogs' drawing. Call inside the ImGui frame.

// Begins a dialog window centred on the game screen. A caption that is only an id
// ("###MainMenu") gives a window without a title bar. Always pair with ImGui::End().
bool BeginDialogWindow(const char* caption, int screenWidth, int screenHeight,
                       ImGuiWindowFlags extraFlags = 0);

// A flat menu button showing its picture, or its label as a text button of the given width
// when the picture is missing. True when clicked.
bool PictureButton(const char* label, CMenuPicture& picture, SDL_Renderer* renderer,
                   float textWidth);

// A single-line text field bound to a std::string, holding at most maxLength bytes.
bool TextField(const char* id, std::string& text, size_t maxLength,
               ImGuiInputTextFlags flags = 0);

// Text centred in the current window's width.
void CentredText(const std::string& text);
