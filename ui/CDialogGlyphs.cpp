#include "CDialogGlyphs.h"

#include <imgui_internal.h>

#include "FontLibrary.h"

namespace {

// Latin with its accents and the common punctuation: what players type as their names and
// what the game's own texts use.
const ImWchar BASE_RANGES[] = {
    0x0020, 0x00FF,  // Basic Latin and Latin-1
    0x0100, 0x017F,  // Latin Extended-A
    0x2010, 0x2027,  // dashes, quotes, bullet, ellipsis
    0x20AC, 0x20AC,  // euro
};

// One character as an ImGui range, before the list's closing 0.
void AddCharacter(std::vector<ImWchar>& ranges, ImWchar c) {
    if (ranges.empty()) ranges.push_back(0);
    ranges.back() = c;
    ranges.push_back(c);
    ranges.push_back(0);
}

}  // namespace

CDialogGlyphs::CDialogGlyphs(DialogFontFiles files) : files_(std::move(files)) {
    own_.assign(std::begin(BASE_RANGES), std::end(BASE_RANGES));
    own_.push_back(0);
}

bool CDialogGlyphs::Build() {
    pending_ = false;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    bool loaded = false;
    for (const std::string* file : {&files_.regular, &files_.bold}) {
        if (file->empty() || (file == &files_.bold && !loaded)) continue;
        if (!AddDialogFace(atlas, *file, own_.data())) {
            if (file == &files_.regular) break;
            continue;
        }
        loaded = true;
        for (const auto& [face, ranges] : merged_)
            AddDialogFace(atlas, face.first, ranges.data(), true, face.second);
    }
    // Built here, not at the first frame, so that a face stb_truetype cannot read still
    // falls back to the default font.
    if (loaded && !atlas.Build()) {
        atlas.Clear();
        loaded = false;
    }
    if (!loaded) atlas.AddFontDefault();
    return loaded;
}

bool CDialogGlyphs::Want(std::string_view text) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (atlas.Fonts.Size == 0) return false;
    const ImFont* font = atlas.Fonts[0];
    const char* at = text.data();
    const char* end = at + text.size();
    bool added = false;
    while (at < end) {
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, at, end);
        at += length > 0 ? length : 1;
        if (c < 0x80 || c > IM_UNICODE_CODEPOINT_MAX || font->FindGlyphNoFallback(static_cast<ImWchar>(c)))
            continue;
        if (!asked_.insert(c).second) continue;
        int index = 0;
        const std::string file = fonts::FaceWithCharacter(nullptr, c, index);
        if (file.empty()) continue;  // no face has it: the fallback box it stays
        if (file == files_.regular && index == 0)
            AddCharacter(own_, static_cast<ImWchar>(c));
        else
            AddCharacter(merged_[{file, index}], static_cast<ImWchar>(c));
        added = true;
    }
    pending_ = pending_ || added;
    return added;
}

void CDialogGlyphs::HearShownTexts(ImGuiIO& io) {
    clipboard_ = io.SetClipboardTextFn;
    clipboardData_ = io.ClipboardUserData;
    io.SetClipboardTextFn = &CDialogGlyphs::SetClipboard;
    io.ClipboardUserData = this;
}

void CDialogGlyphs::SetClipboard(void* self, const char* text) {
    auto* glyphs = static_cast<CDialogGlyphs*>(self);
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.LogEnabled && g.LogType == ImGuiLogType_Clipboard && text == g.LogBuffer.begin()) {
        glyphs->Want(std::string_view(text, static_cast<size_t>(g.LogBuffer.size())));
        return;
    }
    if (glyphs->clipboard_) glyphs->clipboard_(glyphs->clipboardData_, text);
}

void ListenToShownTexts() {
    if (!ImGui::GetCurrentContext()->LogEnabled) ImGui::LogToClipboard(0);
}
