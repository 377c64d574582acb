#include "CDialogGlyphs.h"
#include "DialogStyle.h"
#include "FontLibrary.h"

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
        {"no bold face", {found.regular, ""}, true, false},
        {"bold file missing", {found.regular, missing}, true, false},
        {"nothing installed", {"", ""}, false, false},
        {"regular file missing", {missing, found.bold}, false, false},
        {"not a font file", {notAFont, found.bold}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImGuiScope scope;
        CDialogGlyphs glyphs(c.files);
        EXPECT_EQ(glyphs.Build(), c.loaded);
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
    }
}

// The atlas starts with Latin alone and takes in what a text shows: from the dialog face
// when it has the character, from a face that has it otherwise, in both weights; each
// character is looked up once, and one no face has stays out.
TEST(DialogStyleTest, TheAtlasGrowsWithTheCharactersTextsShow) {
    const DialogFontFiles found = FindDialogFonts();
    ASSERT_FALSE(found.bold.empty());
    CImGuiScope scope;
    CDialogGlyphs glyphs(found);
    ASSERT_TRUE(glyphs.Build());
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const ImWchar zhe = 0x0416, ming = 0x660E, han = 0xD55C, privateUse = 0xE123;
    for (ImWchar c : {zhe, ming, han}) EXPECT_EQ(atlas.Fonts[0]->FindGlyphNoFallback(c), nullptr);
    int width = 0, height = 0;
    unsigned char* pixels = nullptr;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    const int smallArea = width * height;

    EXPECT_FALSE(glyphs.Want("Ada é"));  // all there already
    const std::string text = "Жора 明 한 \xee\x84\xa3";
    EXPECT_TRUE(glyphs.Want(text));
    EXPECT_TRUE(glyphs.Pending());
    ASSERT_TRUE(glyphs.Build());
    EXPECT_FALSE(glyphs.Pending());
    int index = 0;
    for (ImWchar c : {zhe, ming, han}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const bool installed = !fonts::FaceWithCharacter(nullptr, c, index).empty();
        EXPECT_EQ(atlas.Fonts[0]->FindGlyphNoFallback(c) != nullptr, installed);
        EXPECT_EQ(DialogBoldFont()->FindGlyphNoFallback(c) != nullptr, installed);
    }
    EXPECT_EQ(atlas.Fonts[0]->FindGlyphNoFallback(privateUse), nullptr);
    EXPECT_FALSE(glyphs.Want(text));  // nothing new: no second look-up, no rebuild
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    EXPECT_LE(width * height, smallArea * 2);  // a few characters, not a script
}

}  // namespace
