#include "DialogStyle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestSupport.h"

namespace {

// A fresh ImGui context for one case, current while it lives.
class CImGuiScope {
public:
    CImGuiScope() : context_(ImGui::CreateContext()) { ImGui::SetCurrentContext(context_); }
    ~CImGuiScope() { ImGui::DestroyContext(context_); }

private:
    ImGuiContext* context_;
};

TEST(DialogStyleTest, FontconfigFindsTheGameFaceRegularAndBold) {
    const DialogFontFiles files = FindDialogFonts();
    ASSERT_FALSE(files.regular.empty());
    ASSERT_FALSE(files.bold.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(files.regular));
    EXPECT_TRUE(std::filesystem::is_regular_file(files.bold));
    EXPECT_NE(files.regular, files.bold);
}

TEST(DialogStyleTest, FontsLoadOrFallBackToTheDefaultFont) {
    const DialogFontFiles found = FindDialogFonts();
    ASSERT_FALSE(found.bold.empty());
    CScratchFolder folder("style");
    const std::string notAFont = folder.File("DejaVuSans.ttf");
    WriteFile(notAFont, "this is a text file, not a face, and it is long enough");
    const std::string missing = folder.File("missing.ttf");

    struct Case {
        const char* name;
        DialogFontFiles files;
        bool loaded;
        bool bold;
    };
    const Case cases[] = {
        {"both faces", found, true, true},
        {"no bold face", {found.regular, "", "", 0}, true, false},
        {"bold file missing", {found.regular, missing, "", 0}, true, false},
        {"nothing installed", {"", "", "", 0}, false, false},
        {"regular file missing", {missing, found.bold, "", 0}, false, false},
        {"not a font file", {notAFont, found.bold, "", 0}, false, false},
        {"CJK face missing", {found.regular, found.bold, missing, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImGuiScope scope;
        EXPECT_EQ(LoadDialogFonts(c.files), c.loaded);
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        ASSERT_GE(atlas.Fonts.Size, 1);
        // The atlas builds: the first frame will have its texture (and the default font
        // its size).
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
        EXPECT_NE(pixels, nullptr);
        // ImGui's own font is 13 pixels high; ours is the readable size.
        EXPECT_EQ(atlas.Fonts[0]->FontSize, c.loaded ? DIALOG_FONT_PIXELS : 13.0f);
        EXPECT_EQ(DialogBoldFont() != nullptr, c.bold);
        if (c.bold) {
            EXPECT_EQ(DialogBoldFont()->FontSize, DIALOG_FONT_PIXELS);
        }
        // Accented names are drawn with their letters, not the fallback glyph.
        EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x00E9), nullptr);  // é
        // With a CJK face installed, names in those scripts too.
        if (c.files.cjk == found.cjk && !found.cjk.empty() && c.loaded) {
            EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x660E), nullptr);  // 明
        }
    }
}

}  // namespace
