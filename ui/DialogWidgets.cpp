#include "DialogWidgets.h"

#include <algorithm>
#include <vector>

#include "CDialogGlyphs.h"
#include "CDialogNavigation.h"
#include "CMenuPicture.h"
#include <imgui_internal.h>
#include "DialogStyle.h"

namespace {
// The rounding of the menu pictures' corners, for the gold edge around the one under the
// mouse.
constexpr float PICTURE_ROUNDING = 9.0f;

std::vector<ShownButton>& Shown() {
    static std::vector<ShownButton> shown;
    return shown;
}
}  // namespace

void ForgetShownButtons() { Shown().clear(); }
const std::vector<ShownButton>& ShownButtons() { return Shown(); }

void NoteShownButton(const char* label) {
    std::string name(label);
    const size_t id = name.find("##");
    if (id != std::string::npos) name.erase(id);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    Shown().push_back({name, (min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f});
}

CTitleLook::CTitleLook() : bold_(DialogBoldFont() != nullptr) {
    if (bold_) ImGui::PushFont(DialogBoldFont());
    ImGui::PushStyleColor(ImGuiCol_Text, DialogGold());
    // Gold edges for the windows; the fields and buttons inside keep the quieter blue ones.
    ImGui::PushStyleColor(ImGuiCol_Border, DialogEdgeGold());
}

CTitleLook::~CTitleLook() {
    ImGui::PopStyleColor(2);
    if (!bold_) return;
    // The font was pushed on the window that was current before Begin, but PopFont takes the
    // atlas texture off the new window's draw list, which would leave it drawing text without
    // one. Every face lives in the same atlas: one more of the same texture balances it.
    ImGui::GetWindowDrawList()->PushTextureID(ImGui::GetIO().Fonts->TexID);
    ImGui::PopFont();
}

bool DialogButton(const char* label, const ImVec2& size) {
    ImFont* bold = DialogBoldFont();
    if (bold) ImGui::PushFont(bold);
    const bool clicked = ImGui::Button(label, size);
    CDialogNavigation::NoteButton();
    NoteShownButton(label);
    if (bold) ImGui::PopFont();
    // The sheen over the upper half; the label is light enough not to show it. Faded with
    // the button when it is disabled (the colour carries the style's alpha).
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float rounding = ImGui::GetStyle().FrameRounding;
    const float inset = ImGui::GetStyle().FrameBorderSize;
    ImGui::GetWindowDrawList()->AddRectFilled(
        ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, (min.y + max.y) * 0.5f),
        ImGui::GetColorU32(ImVec4(1.0f, 1.0f, 1.0f, 0.09f)), rounding > inset ? rounding - inset : 0.0f,
        ImDrawFlags_RoundCornersTop);
    return clicked;
}

bool BeginDialogWindow(const char* caption, int screenWidth, int screenHeight,
                       ImGuiWindowFlags extraFlags) {
    ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoResize | extraFlags;
    const std::string title = caption;
    if (title.compare(0, 3, "###") == 0) flags |= ImGuiWindowFlags_NoTitleBar;
    ImGui::SetNextWindowPos(ImVec2(screenWidth * 0.5f, screenHeight * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    bool open;
    {
        CTitleLook look;
        ListenToShownTexts();
        open = ImGui::Begin(title.c_str(), nullptr, flags);
    }
    // Focused when it appears, never again: taking the focus each frame would close a
    // message box shown over the dialog.
    if (ImGui::IsWindowAppearing()) ImGui::SetWindowFocus();
    return open;
}

bool PictureButton(const char* label, CMenuPicture& picture, SDL_Renderer* renderer,
                   float textWidth, float scale) {
    ImGui::PushID(label);
    bool clicked;
    if (SDL_Texture* texture = picture.Get(renderer)) {
        // The picture is the whole button: no frame, no edge around it.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        clicked = ImGui::ImageButton(static_cast<ImTextureID>(texture),
                                     ImVec2(picture.Width() * scale, picture.Height() * scale),
                                     ImVec2(0, 0), ImVec2(1, 1), 0);
        CDialogNavigation::NoteButton();
        NoteShownButton(label);
        ImGui::PopStyleVar(2);
        if (ImGui::IsItemHovered()) {
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                ImGui::GetColorU32(DialogGold()),
                                                PICTURE_ROUNDING, 0, 2.0f);
        }
    } else {
        clicked = DialogButton(label, ImVec2(textWidth, 0.0f));
    }
    ImGui::PopID();
    return clicked;
}

bool TextField(const char* id, std::string& text, size_t maxLength, ImGuiInputTextFlags flags) {
    // A buffer of maxLength + 1 bytes: ImGui stops typing at the bound.
    std::vector<char> buffer(maxLength + 1, '\0');
    text.copy(buffer.data(), std::min(text.size(), maxLength));
    if (CDialogNavigation::TakeFirstFieldFocus()) ImGui::SetKeyboardFocusHere();
    const bool changed = ImGui::InputText(id, buffer.data(), buffer.size(), flags);
    CDialogNavigation::NoteField();
    if (changed) text.assign(buffer.data());
    return changed;
}

bool BeginDialogCombo(const char* id, const char* preview) {
    const bool open = ImGui::BeginCombo(id, preview);
    if (!open) CDialogNavigation::NoteButton();  // Enter opens it
    return open;
}

bool BeginDialogList(const char* id, const ImVec2& size) {
    // ImGui's list box is a child window that the arrows pass over as one item; flattened,
    // its entries are items of the dialog, each reached by Up and Down.
    ImGui::BeginGroup();
    const bool shown = ImGui::BeginChildFrame(ImGui::GetID(id), size, ImGuiWindowFlags_NavFlattened);
    if (!shown) EndDialogList();
    return shown;
}

void EndDialogList() {
    ImGui::EndChildFrame();
    ImGui::EndGroup();
}

bool ListEntry(const char* label, bool selected, ImGuiSelectableFlags flags) {
    return ImGui::Selectable(label, selected, flags | ImGuiSelectableFlags_SelectOnNav);
}

bool BeginDialogTab(const char* label) {
    // The tab the keys moved to last frame is shown: Left and Right turn the pages.
    static std::string keyed;
    const ImGuiTabItemFlags flags = keyed == label ? ImGuiTabItemFlags_SetSelected : 0;
    if (flags) keyed.clear();
    const bool open = ImGui::BeginTabItem(label, nullptr, flags);
    if (ImGui::IsItemFocused() && !open) keyed = label;
    CDialogNavigation::NoteButton();  // Enter on a tab shows its page, it does not end the dialog
    return open;
}

float FitScale(float height, int screenHeight) {
    const float margin = ImGui::GetStyle().WindowPadding.y * 2.0f + 8.0f;
    const float room = static_cast<float>(screenHeight) - margin;
    if (height <= 0.0f || height <= room || room <= 0.0f) return 1.0f;
    return room / height;
}

float LabelColumn(std::initializer_list<const char*> labels) {
    float widest = 0.0f;
    for (const char* label : labels) widest = std::max(widest, ImGui::CalcTextSize(label).x);
    const ImGuiStyle& style = ImGui::GetStyle();
    return style.WindowPadding.x + widest + style.ItemSpacing.x * 2.0f;
}

void CentreRow(int items, float itemWidth) {
    if (items <= 0) return;
    const float row = itemWidth * items + ImGui::GetStyle().ItemSpacing.x * (items - 1);
    const float room = ImGui::GetContentRegionAvail().x;
    if (room > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - row) * 0.5f);
}

void CentredText(const std::string& text) {
    const float width = ImGui::CalcTextSize(text.c_str()).x;
    const float room = ImGui::GetContentRegionAvail().x;
    if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) * 0.5f);
    ImGui::TextUnformatted(text.c_str());
}
