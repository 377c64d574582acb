#include "DialogStyle.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <vector>

#include "FileReading.h"

namespace {

// Where fonts-dejavu-core puts the face, for a fontconfig whose cache does not know it.
constexpr const char* REGULAR_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BOLD_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The file of the dialog face at the weight, "" unless fontconfig matches that family
// itself.
std::string MatchFamily(FcConfig* config, bool bold) {
    const std::string name = std::string(DIALOG_FONT_FAMILY) +
                             ":scalable=true:slant=roman:weight=" + (bold ? "bold" : "regular");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return {};
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    std::string file;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    const bool rightWeight = bold ? weight >= FC_WEIGHT_BOLD : weight < FC_WEIGHT_DEMIBOLD;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family &&
        std::strcmp(reinterpret_cast<const char*>(family), DIALOG_FONT_FAMILY) == 0 &&
        rightWeight && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
    return file;
}

bool Readable(const char* path) { return std::ifstream(path, std::ios::binary).good(); }

// The file's bytes in memory ImGui may free, or null when it is not a TrueType or OpenType
// font: ImGui asserts on data it cannot read instead of failing.
void* LoadFontData(const std::string& path, int& size) {
    const auto read = ReadFileUpTo(path, MAX_FONT_FILE_BYTES);
    if (!read || read->size() < 12) return nullptr;
    const std::vector<uint8_t>& bytes = *read;
    const unsigned char* head = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool font = (head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0) ||
                      std::memcmp(head, "true", 4) == 0 || std::memcmp(head, "OTTO", 4) == 0 ||
                      std::memcmp(head, "ttcf", 4) == 0;
    if (!font) return nullptr;
    void* data = ImGui::MemAlloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    size = static_cast<int>(bytes.size());
    return data;
}

ImVec4 Rgb(int r, int g, int b, float alpha = 1.0f) {
    return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, alpha);
}

}  // namespace

ImFont* AddDialogFace(ImFontAtlas& atlas, const std::string& path, const ImWchar* ranges, bool merge,
                      int faceIndex) {
    int size = 0;
    void* data = LoadFontData(path, size);
    if (!data) return nullptr;
    ImFontConfig config;
    config.MergeMode = merge;
    config.FontNo = faceIndex;
    // Glyphs on whole pixels: the renderer samples the atlas without filtering, so finer
    // placement would only blur the letters.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    return atlas.AddFontFromMemoryTTF(data, size, DIALOG_FONT_PIXELS, &config, ranges);
}

namespace {
DialogFontFiles SearchDialogFonts() {
    DialogFontFiles files;
    // A configuration of our own, let go of at once: this runs on a thread of its own while
    // the game screen's texts read fontconfig's current one.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        files.regular = MatchFamily(config, false);
        if (!files.regular.empty()) files.bold = MatchFamily(config, true);
        FcConfigDestroy(config);
    }
    if (files.regular.empty() && Readable(REGULAR_FILE)) files.regular = REGULAR_FILE;
    if (files.bold.empty() && !files.regular.empty() && Readable(BOLD_FILE)) files.bold = BOLD_FILE;
    return files;
}

std::future<DialogFontFiles>& Prefetched() {
    static std::future<DialogFontFiles> search;
    return search;
}
}  // namespace

void PrefetchDialogFonts() {
    if (!Prefetched().valid()) Prefetched() = std::async(std::launch::async, SearchDialogFonts);
}

DialogFontFiles FindDialogFonts() {
    if (Prefetched().valid()) return Prefetched().get();
    return SearchDialogFonts();
}

ImFont* DialogBoldFont() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    return atlas.Fonts.Size > 1 ? atlas.Fonts[1] : nullptr;
}

ImVec4 DialogGold() { return Rgb(226, 182, 96); }
ImVec4 DialogEdgeGold() { return Rgb(198, 155, 67); }

void ApplyDialogStyle(ImGuiStyle& style) {
    style = ImGuiStyle();
    style.WindowPadding = ImVec2(18.0f, 16.0f);
    style.WindowRounding = 10.0f;
    style.WindowBorderSize = 2.0f;
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    style.ChildRounding = 6.0f;
    style.PopupRounding = 8.0f;
    style.PopupBorderSize = 1.0f;
    style.FramePadding = ImVec2(10.0f, 6.0f);
    style.FrameRounding = 6.0f;
    style.FrameBorderSize = 1.0f;
    style.ItemSpacing = ImVec2(10.0f, 9.0f);
    style.ItemInnerSpacing = ImVec2(8.0f, 6.0f);
    style.CellPadding = ImVec2(10.0f, 5.0f);
    style.IndentSpacing = 20.0f;
    style.ScrollbarSize = 14.0f;
    style.ScrollbarRounding = 7.0f;
    style.GrabMinSize = 12.0f;
    style.GrabRounding = 6.0f;
    style.TabRounding = 6.0f;
    // Thick lines from the atlas's baked strips come out stepped on the renderer, which
    // samples the atlas without filtering; drawn as shapes they stay even.
    style.AntiAliasedLinesUseTex = false;

    // The skin's own colours: the panels' navy (also the menu pictures' edges), its
    // buttons' blues and the gold of its title.
    const ImVec4 navy = Rgb(10, 27, 48);
    const ImVec4 field = Rgb(20, 46, 76);
    const ImVec4 title = Rgb(30, 76, 117);
    const ImVec4 titleIdle = Rgb(24, 60, 96);
    const ImVec4 blue = Rgb(46, 94, 134);
    const ImVec4 blueLit = Rgb(71, 122, 166);
    const ImVec4 gold = DialogGold();
    const ImVec4 none = Rgb(0, 0, 0, 0.0f);
    auto goldVeil = [](float alpha) { return Rgb(198, 155, 67, alpha); };

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = Rgb(238, 242, 247);
    c[ImGuiCol_TextDisabled] = Rgb(128, 148, 170);
    c[ImGuiCol_WindowBg] = navy;
    c[ImGuiCol_ChildBg] = none;
    c[ImGuiCol_PopupBg] = Rgb(16, 40, 68, 0.97f);
    c[ImGuiCol_Border] = Rgb(71, 118, 158, 0.9f);
    c[ImGuiCol_BorderShadow] = none;
    c[ImGuiCol_FrameBg] = field;
    c[ImGuiCol_FrameBgHovered] = Rgb(28, 64, 102);
    c[ImGuiCol_FrameBgActive] = Rgb(34, 76, 118);
    c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgCollapsed] = titleIdle;
    c[ImGuiCol_TitleBgActive] = title;
    c[ImGuiCol_MenuBarBg] = field;
    c[ImGuiCol_ScrollbarBg] = Rgb(6, 18, 34, 0.6f);
    c[ImGuiCol_ScrollbarGrab] = blue;
    c[ImGuiCol_ScrollbarGrabHovered] = blueLit;
    c[ImGuiCol_CheckMark] = c[ImGuiCol_SliderGrab] = c[ImGuiCol_SliderGrabActive] = gold;
    c[ImGuiCol_ScrollbarGrabActive] = gold;
    c[ImGuiCol_Button] = c[ImGuiCol_Header] = blue;
    c[ImGuiCol_ButtonHovered] = c[ImGuiCol_HeaderActive] = blueLit;
    // A pressed button, and one that stays down (the join dialog's search), turn gold.
    c[ImGuiCol_ButtonActive] = Rgb(168, 128, 50);
    c[ImGuiCol_HeaderHovered] = Rgb(58, 108, 150);
    c[ImGuiCol_Separator] = goldVeil(0.5f);
    c[ImGuiCol_SeparatorHovered] = c[ImGuiCol_SeparatorActive] = gold;
    c[ImGuiCol_ResizeGrip] = goldVeil(0.3f);
    c[ImGuiCol_ResizeGripHovered] = goldVeil(0.6f);
    c[ImGuiCol_ResizeGripActive] = gold;
    c[ImGuiCol_Tab] = c[ImGuiCol_TabUnfocused] = titleIdle;
    c[ImGuiCol_TabHovered] = blueLit;
    c[ImGuiCol_TabActive] = c[ImGuiCol_TabUnfocusedActive] = blue;
    c[ImGuiCol_TableHeaderBg] = title;
    c[ImGuiCol_TableBorderStrong] = goldVeil(0.6f);
    c[ImGuiCol_TableBorderLight] = Rgb(46, 94, 134, 0.7f);
    c[ImGuiCol_TableRowBg] = none;
    c[ImGuiCol_TableRowBgAlt] = Rgb(255, 255, 255, 0.05f);
    c[ImGuiCol_TextSelectedBg] = goldVeil(0.4f);
    c[ImGuiCol_DragDropTarget] = c[ImGuiCol_NavHighlight] = c[ImGuiCol_NavWindowingHighlight] = gold;
    c[ImGuiCol_NavWindowingDimBg] = Rgb(0, 0, 0, 0.4f);
    c[ImGuiCol_ModalWindowDimBg] = Rgb(0, 0, 0, 0.45f);
}
