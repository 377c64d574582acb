#include "DialogWidgets.h"

#include <algorithm>
#include <vector>

#include "CMenuPicture.h"

bool BeginDialogWindow(const char* caption, int screenWidth, int screenHeight,
                       ImGuiWindowFlags extraFlags) {
    ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoResize | extraFlags;
    const std::string title = caption;
    if (title.compare(0, 3, "###") == 0) flags |= ImGuiWindowFlags_NoTitleBar;
    ImGui::SetNextWindowPos(ImVec2(screenWidth * 0.5f, screenHeight * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    const bool open = ImGui::Begin(title.c_str(), nullptr, flags);
    // Focused when it appears, never again: taking the focus each frame would close a
    // message box shown over the dialog.
    if (ImGui::IsWindowAppearing()) ImGui::SetWindowFocus();
    return open;
}

bool PictureButton(const char* label, CMenuPicture& picture, SDL_Renderer* renderer,
                   float textWidth) {
    ImGui::PushID(label);
    bool clicked;
    if (SDL_Texture* texture = picture.Get(renderer)) {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
        clicked = ImGui::ImageButton(static_cast<ImTextureID>(texture),
                                     ImVec2(static_cast<float>(picture.Width()),
                                            static_cast<float>(picture.Height())),
                                     ImVec2(0, 0), ImVec2(1, 1), 0);
        ImGui::PopStyleVar();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", label);
    } else {
        clicked = ImGui::Button(label, ImVec2(textWidth, 0.0f));
    }
    ImGui::PopID();
    return clicked;
}

bool TextField(const char* id, std::string& text, size_t maxLength, ImGuiInputTextFlags flags) {
    // A buffer of maxLength + 1 bytes: ImGui stops typing at the bound.
    std::vector<char> buffer(maxLength + 1, '\0');
    text.copy(buffer.data(), std::min(text.size(), maxLength));
    const bool changed = ImGui::InputText(id, buffer.data(), buffer.size(), flags);
    if (changed) text.assign(buffer.data());
    return changed;
}

void CentredText(const std::string& text) {
    const float width = ImGui::CalcTextSize(text.c_str()).x;
    const float room = ImGui::GetContentRegionAvail().x;
    if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) * 0.5f);
    ImGui::TextUnformatted(text.c_str());
}
