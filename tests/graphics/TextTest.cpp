/*
 * Checks what text elements, the input line and the message zone measure, show and keep, with real
 * fonts drawn into the test device. The fixtures build on one another: TextTest creates elements
 * and counts drawn pixels, InputLineTest adds a field that records what it sends, and
 * MessageZoneTest makes zones of a chosen width. Elements go into the draw list and are then used
 * through the plain pointer it returns. Text widths are compared with each other or measured with
 * the same font rather than written as numbers, so they do not hang on one font's exact metrics.
 */
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>

#include "CInputLine.h"
#include "CMessageZone.h"
#include "CTextElement.h"
#include "FileReading.h"
#include "FontLibrary.h"
#include "GfxFixture.h"

namespace {

constexpr int32_t WHITE = MakeColour(255, 255, 255);

// Looks only among the fonts added by the application, not the system's. The set can be null when
// there are none, which the loop condition covers. It belongs to fontconfig, as do the strings in
// it, so nothing is freed here. Paths are compared as text and must be spelled as they were when
// added.
bool AppFontsHold(const std::string& path) {
    FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            path == reinterpret_cast<const char*>(file))
            return true;
    }
    return false;
}

class TextTest : public GfxTest {
protected:
    // Makes a text element that is ready to draw; the caller only has to place it. Font, colour
    // and text come before Create, which builds the picture from them, so a later SetText needs
    // another Create. The string "NULL" stands for no font file or no face.
    CTextElement* Text(const std::string& text, int32_t colour = WHITE, const std::string& face = "NULL",
                       int size = 0, bool bold = false) {
        auto* t = AddToDrawList(lists, MakeElement<CTextElement>(), true);
        t->SetFont("NULL", face, size, false, bold);
        t->SetColour(colour);
        t->SetText(text);
        t->Create();
        t->SetVisible(true);
        return t;
    }
    // Counts back-buffer pixels of the colour inside a rectangle.
    int CountPixels(int x0, int y0, int w, int h, uint32_t colour) {
        // Reads the whole back buffer, stored row by row at SCREEN_W pixels each, so the rectangle
        // must lie within the screen. Only exact matches count: a blended edge pixel is not the
        // colour.
        std::vector<uint32_t> px;
        EXPECT_TRUE(device->ReadPixels(px));
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += px[y * SCREEN_W + x] == colour;
        return n;
    }
};

TEST_F(TextTest, TextIsAKeyedPictureOfExactlyItsSize) {
    CTextElement* t = Text("Hello", WHITE, "DejaVu Sans", 20);
    EXPECT_EQ(t->TextHeight(), TTF_FontHeight(t->Font()));
    EXPECT_LE(t->TextHeight(), 20);
    EXPECT_GE(t->TextHeight(), 18);
    int w = 0, h = 0;
    // Measured with the element's own font, so the width must agree to the pixel.
    TTF_SizeUTF8(t->Font(), "Hello", &w, &h);
    EXPECT_EQ(t->TextWidth(), w);
    EXPECT_TRUE(t->Surface()->Keyed());
    // The key is black: pixels of value 0 are left out when drawing, which lets the background
    // through.
    EXPECT_EQ(t->Surface()->KeyValue(), 0u);

    device->Clear(RGB(0, 0, 200));
    t->SetPosition(10, 10);
    EXPECT_EQ(t->Draw(), GFX_OK);
    EXPECT_GT(CountPixels(10, 10, w, h, RGB(255, 255, 255)), 10);
    // The background shows through everywhere the letters are not.
    EXPECT_EQ(Pixel(10, 10), RGB(0, 0, 200));
    EXPECT_EQ(CountPixels(10, 10, w, h, 0), 0);

    // Empty text: nothing to draw, size 0.
    t->SetText("");
    // Create has to run again for the empty text to replace the old picture. Drawing then reports
    // failure, as there is no picture left.
    t->Create();
    EXPECT_EQ(t->TextWidth(), 0);
    EXPECT_EQ(t->TextHeight(), 0);
    EXPECT_TRUE(GfxFailed(t->Draw()));
}

TEST_F(TextTest, BlackTextIsInvisible) {
    CTextElement* t = Text("Hidden", MakeColour(0, 0, 0));
    // Without this check a text of size 0 would pass too, with 0 pixels counted and 0 expected.
    ASSERT_GT(t->TextWidth(), 0);
    device->Clear(RGB(0, 0, 200));
    t->SetPosition(5, 5);
    t->Draw();
    // Black letters equal the key, so the full width times height must still show the background.
    EXPECT_EQ(CountPixels(5, 5, t->TextWidth(), t->TextHeight(), RGB(0, 0, 200)),
              t->TextWidth() * t->TextHeight());
}

TEST_F(TextTest, FaceWeightAndHeightShapeTheText) {
    const int sans = Text("mmmm", WHITE, "DejaVu Sans", 16)->TextWidth();
    const int mono = Text("mmmm", WHITE, "DejaVu Sans Mono", 16)->TextWidth();
    const int bold = Text("mmmm", WHITE, "DejaVu Sans", 16, true)->TextWidth();
    const int big = Text("mmmm", WHITE, "DejaVu Sans", 32)->TextWidth();
    EXPECT_NE(sans, mono);
    EXPECT_GT(bold, sans);
    // Twice the height gives about twice the width; the factor of one and a half leaves room for
    // rounding. A 60-pixel text must grow past 90.
    EXPECT_GT(big, sans * 3 / 2);
    // Shows that the monospaced face was really found and that the widths above do not come from a
    // substitute.
    EXPECT_EQ(fonts::MatchedFamily("DejaVu Sans Mono", false, false), "DejaVu Sans Mono");
    // An unknown face still writes, with the system's substitute.
    EXPECT_GT(Text("mmmm", WHITE, "No Such Face 123", 16)->TextWidth(), 0);
    // No face at all: the default font.
    EXPECT_EQ(Text("mmmm")->Font(), nullptr);
    EXPECT_GT(Text("mmmm")->TextWidth(), 0);
}

TEST_F(TextTest, AFontFileIsAddedForTheElementsLifetime) {
    // A copy of a font under a new name stands for a skin's own font file.
    const std::string path = TempPath("SkinFace.ttf");
    {
        // The inner block closes both streams, so the copy is complete on disk before SetFont
        // reads it.
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << in.rdbuf();
    }
    auto* a = AddToDrawList(lists, MakeElement<CTextElement>(), true);
    auto* b = AddToDrawList(lists, MakeElement<CTextElement>(), true);
    a->SetFont(path, "DejaVu Sans Mono", 16, false, false);
    b->SetFont(path, "DejaVu Sans Mono", 16, false, false);
    // The file is added by SetFont already, before either element is created.
    EXPECT_TRUE(AppFontsHold(path));
    a->SetText("Mono");
    a->SetColour(WHITE);
    a->Create();
    EXPECT_GT(a->TextWidth(), 0);
    RemoveFromDrawList(lists, a);
    EXPECT_TRUE(AppFontsHold(path));  // b still holds it
    RemoveFromDrawList(lists, b);
    EXPECT_FALSE(AppFontsHold(path));
    // A font file larger than any real one is taken for a missing one.
    const std::string padded = TempPath("Padded.ttf");
    // The copy starts as a valid font and is then grown one byte past the limit, so its size alone
    // can be the reason it is not added.
    std::filesystem::copy_file(path, padded);
    std::filesystem::resize_file(padded, MAX_FONT_FILE_BYTES + 1);
    auto* d = AddToDrawList(lists, MakeElement<CTextElement>(), true);
    d->SetFont(padded, "DejaVu Sans Mono", 16, false, false);
    EXPECT_FALSE(AppFontsHold(padded));
    RemoveFromDrawList(lists, d);
    // A file that is not a font is ignored.
    auto* c = AddToDrawList(lists, MakeElement<CTextElement>(), true);
    c->SetFont(WriteFile("bad.ttf", "nothing"), "NULL", 0, false, false);
    c->SetText("x");
    c->SetColour(WHITE);
    // The text can still be created after the bad file, so a broken font does not make the element
    // fail.
    EXPECT_EQ(c->Create(), GFX_OK);
}

class InputLineTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        line = AddToDrawList(lists, MakeElement<CInputLine>(WHITE), true);
        line->SetFont("NULL", "DejaVu Sans", 16, false, false);
        line->SetPosition(10, 100);
        // Narrow enough that the alphabet does not fit at this font size, which is what the
        // scrolling tests need.
        line->SetMaxWidth(80);
        line->SetMaxCharacters(128);
        line->SetSendLine([this](const std::string& s) { sent.push_back(s); });
        line->Create();
        line->SetVisible(true);
    }
    // Sends each byte as a character of its own, so it suits ASCII text only. The cast keeps bytes
    // above 127 from turning negative.
    void Type(const std::string& s) {
        for (char c : s) line->OnCharacter(static_cast<unsigned char>(c));
    }
    CInputLine* line = nullptr;
    std::vector<std::string> sent;
};

TEST_F(InputLineTest, TypingReplacesThePlaceholderAndReturnSends) {
    // An untouched line holds one blank as its placeholder. The first typed character takes its
    // place, and it comes back whenever the line becomes empty.
    EXPECT_EQ(line->FullText(), " ");
    Type("Hello");
    EXPECT_EQ(line->FullText(), "Hello");
    // The cursor stands right behind the shown text: the field's left edge at 10 plus the text's
    // width.
    EXPECT_EQ(line->CursorElement().X(), 10 + line->TextElement().TextWidth());
    line->OnCharacter(CInputLine::ESCAPE_KEY);
    EXPECT_EQ(line->FullText(), "Hello");
    line->OnCharacter(CInputLine::RETURN_KEY);
    EXPECT_EQ(sent, (std::vector<std::string>{"Hello"}));
    EXPECT_EQ(line->FullText(), " ");
    EXPECT_EQ(line->HiddenCount(), 0);
    EXPECT_EQ(line->CursorElement().X(), 10);
}

TEST_F(InputLineTest, BackspaceOnOneCharacterLeavesThePlaceholderAndReturnSendsNothing) {
    Type("a");
    line->OnCharacter(CInputLine::BACKSPACE_KEY);
    EXPECT_EQ(line->FullText(), " ");
    line->OnCharacter(CInputLine::BACKSPACE_KEY);
    EXPECT_EQ(line->FullText(), " ");
    line->OnCharacter(CInputLine::RETURN_KEY);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(line->CursorElement().X(), 10);
    // Non-ASCII characters are one character each.
    line->OnCharacter(0xE9);
    line->OnCharacter(0xE8);
    line->OnCharacter(CInputLine::BACKSPACE_KEY);
    // 0xE9 is kept as the two UTF-8 bytes C3 A9. Backspace must take both bytes of the 0xE8 behind
    // it, not just the last one.
    EXPECT_EQ(line->FullText(), "\xC3\xA9");
}

TEST_F(InputLineTest, LongTextScrollsLeftAndBackspaceBringsItBack) {
    Type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_GT(line->HiddenCount(), 0);
    EXPECT_LE(line->TextElement().TextWidth(), 80);
    // HiddenCount is the number of characters pushed out on the left. It serves as a byte offset
    // here because the text is ASCII.
    EXPECT_EQ(line->ShownText(), line->FullText().substr(line->HiddenCount()));
    const int hidden = line->HiddenCount();
    line->OnCharacter(CInputLine::BACKSPACE_KEY);
    // Each character removed on the right lets one back in on the left: with 15 of 26 hidden, 14
    // of 25 are hidden afterwards.
    EXPECT_EQ(line->HiddenCount(), hidden - 1);
    EXPECT_EQ(line->FullText(), "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(line->ShownText(), line->FullText().substr(hidden - 1));
}

TEST_F(InputLineTest, SelectAllThenBackspaceOrACharacterReplacesTheWholeLine) {
    Type("abcdefghijklmnopqrstuvwxyz");  // longer than the field: some of it hidden
    line->SelectAll();
    line->OnCharacter(CInputLine::BACKSPACE_KEY);
    EXPECT_EQ(line->FullText(), " ");
    EXPECT_EQ(line->HiddenCount(), 0);
    EXPECT_EQ(line->CursorElement().X(), 10);
    Type("3  2");
    line->SelectAll();
    Type("n");
    EXPECT_EQ(line->FullText(), "n");
    line->SelectAll();
    line->OnCharacter(CInputLine::ESCAPE_KEY);  // only lets the selection go
    line->OnCharacter(CInputLine::BACKSPACE_KEY);
    EXPECT_EQ(line->FullText(), " ");
    line->SelectAll();  // nothing typed: nothing to select
    // Both letters must stay; a selection left on the placeholder could let the second one replace
    // the first.
    Type("ok");
    EXPECT_EQ(line->FullText(), "ok");
}

TEST_F(InputLineTest, KeepsAtMost127Characters) {
    // Wide enough that nothing scrolls and only the character limit counts.
    line->SetMaxWidth(100000);
    for (int i = 0; i < 200; ++i) line->OnCharacter('x');
    // The limit of 128 given in SetUp leaves room for 127 characters; the other 73 of the 200
    // typed are dropped.
    EXPECT_EQ(line->FullText().size(), 127u);
}

TEST_F(InputLineTest, CursorBlinksEveryHalfSecond) {
    EXPECT_TRUE(line->CursorPhase());
    line->Update(0.3);
    EXPECT_TRUE(line->CursorPhase());
    // The time adds up to 0.6, which is above 0.5, so the phase flips and the count starts again
    // from zero. Had the extra 0.1 been carried over, the next step of 0.5 would flip it as well.
    line->Update(0.3);
    EXPECT_FALSE(line->CursorPhase());
    line->Update(0.5);  // not above 0.5 yet
    EXPECT_FALSE(line->CursorPhase());
    line->Update(0.01);
    EXPECT_TRUE(line->CursorPhase());
    line->SetFocus(false);
    // Without focus the cursor's text is empty, whatever the phase.
    EXPECT_EQ(line->CursorElement().Text(), "");
    line->SetFocus(true);
    EXPECT_EQ(line->CursorElement().Text(), "|");
}

class MessageZoneTest : public TextTest {
protected:
    // Makes a zone whose row 0 is at y 100 and whose rows are 12 pixels apart, going up or down.
    // The width is set before any line is added, because lines are wrapped against it.
    CMessageZone* Zone(int rows, bool upward, int width) {
        auto* z = AddToDrawList(lists, MakeElement<CMessageZone>(rows, 12, upward), true);
        z->SetPosition(5, 100);
        z->SetMaxWidth(width);
        return z;
    }
    // Measures in the default font, the one the zone writes with, so a test can give a zone's
    // width as the text that should just fit.
    static int Width(const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(fonts::DefaultFont().get(), s.c_str(), &w, &h);
        return w;
    }
};

// A host's chat flood: frame after frame of lines, each measured and the rows drawn anew,
// while no other text holds the default font. It is read from its file once, not per line.
TEST_F(MessageZoneTest, AFloodOfLinesOpensNoFontFileAgain) {
    CMessageZone* z = Zone(6, true, 300);
    // Gets the font loaded before the counter is read, so that one opening is not held against the
    // flood.
    z->AddLine("the first line", WHITE);
    ASSERT_FALSE(z->Lines().empty());
    const uint64_t opened = fonts::FilesOpened();
    for (int frame = 0; frame < 20; ++frame) {
        for (int i = 0; i < 50; ++i) z->AddLine("flood line " + std::to_string(frame * 50 + i), WHITE);
        ASSERT_EQ(z->Draw(), GFX_OK);
    }
    // Twenty frames of fifty lines are numbered 0 to 999.
    EXPECT_EQ(z->Row(0).Text(), "flood line 999");
    EXPECT_EQ(fonts::FilesOpened(), opened);
}

TEST_F(MessageZoneTest, WrapsBeforeTheLastBlankThatFits) {
    const std::string first = "aaaaaaaa", second = "bbbbbbbb";
    // Room for the first word, the blank and one letter of the second, so the break must fall back
    // to the blank.
    CMessageZone* z = Zone(4, true, Width(first + " b"));
    z->AddLine("  " + first + " " + second + "  ", WHITE);
    ASSERT_EQ(z->Lines().size(), 2u);
    EXPECT_EQ(z->Lines()[1].text, first);   // older
    EXPECT_EQ(z->Lines()[0].text, second);  // the continuation is newer, blank dropped
    EXPECT_EQ(z->Total(), 2);
    // Upward: the newest at row 0 at the bottom.
    EXPECT_EQ(z->Row(0).Text(), second);
    EXPECT_EQ(z->Row(0).Y(), 100);
    EXPECT_EQ(z->Row(1).Text(), first);
    // Upward rows climb by the row height: 100 - 12 = 88.
    EXPECT_EQ(z->Row(1).Y(), 88);
}

TEST_F(MessageZoneTest, ALongWordIsCutAtTheWidth) {
    const std::string word = "abcdefghijklmnopqrstuvwxyz";
    // Ten letters fit and there is no blank to break at, so the word itself has to be cut.
    CMessageZone* z = Zone(4, false, Width("abcdefghij"));
    z->AddLine(word, WHITE);
    ASSERT_GE(z->Lines().size(), 3u);
    std::string joined;
    // Lines are kept newest first, so walking them backwards gives the pieces in reading order.
    // Joined, they must give the word with no letter lost or doubled.
    for (auto it = z->Lines().rbegin(); it != z->Lines().rend(); ++it) {
        EXPECT_LE(Width(it->text), Width("abcdefghij"));
        joined += it->text;
    }
    EXPECT_EQ(joined, word);
    EXPECT_EQ(z->Lines().back().text, "abcdefghij");
    // Downward: row 0 at the top.
    EXPECT_EQ(z->Row(1).Y(), 112);
}

TEST_F(MessageZoneTest, BlankLinesCountAndScrollingStopsAtTheEnds) {
    CMessageZone* z = Zone(2, true, 9999);
    z->AddLine("one", WHITE);
    z->AddLine("   ", WHITE);
    z->AddLine("two", MakeColour(255, 0, 0));
    z->AddLine("three", WHITE);
    // The blank line is counted in Total but not kept among the lines.
    EXPECT_EQ(z->Lines().size(), 3u);
    EXPECT_EQ(z->Total(), 4);
    EXPECT_EQ(z->Row(0).Text(), "three");
    EXPECT_EQ(z->Row(1).Text(), "two");
    EXPECT_EQ(z->Row(1).Colour(), MakeColour(255, 0, 0));
    z->ScrollNewer();
    EXPECT_EQ(z->Offset(), 0);
    z->ScrollOlder();
    EXPECT_EQ(z->Row(0).Text(), "two");
    EXPECT_EQ(z->Row(1).Text(), "one");
    // The blank line still counts, so one more step is allowed than there are lines.
    z->ScrollOlder();
    // The furthest offset is Total less the rows, 4 - 2 = 2. Only three lines are kept, so the
    // upper row finds nothing and stays empty.
    EXPECT_EQ(z->Offset(), 2);
    EXPECT_EQ(z->Row(0).Text(), "one");
    EXPECT_EQ(z->Row(1).Text(), "");
    z->ScrollOlder();
    EXPECT_EQ(z->Offset(), 2);
    z->Clear();
    EXPECT_EQ(z->Total(), 0);
    EXPECT_EQ(z->Row(0).Text(), "one");  // pictures stay until the next layout
    z->AddLine("new", WHITE);
    // The new line shows in row 0, so the view is back at offset 0 after the clearing.
    EXPECT_EQ(z->Row(0).Text(), "new");
    EXPECT_EQ(z->Row(1).Text(), "");
}

TEST_F(MessageZoneTest, AFloodKeepsTheNewestHistoryAndScrollsNoFurther) {
    CMessageZone* z = Zone(3, true, Width("line 00000 x"));
    // The history counts wrapped pieces, not the lines added, so ten entries hold five messages of
    // two pieces each.
    z->SetHistory(10);
    for (int i = 0; i < 20000; ++i) z->AddLine("line " + std::to_string(i) + " wrapped", WHITE, i);
    ASSERT_EQ(z->Lines().size(), 10u);
    EXPECT_EQ(z->Total(), 10);
    // Each line wrapped in two: the five newest lines, newest first.
    EXPECT_EQ(z->Lines()[0].text, "wrapped");
    EXPECT_EQ(z->Lines()[1].text, "line 19999");
    EXPECT_EQ(z->Lines()[9].text, "line 19995");
    EXPECT_EQ(z->Row(1).Text(), "line 19999");
    for (int i = 0; i < 20; ++i) z->ScrollOlder();
    // Ten entries less three rows leave 7 as the furthest offset; row 2 then shows entry 7 + 2 =
    // 9, the oldest.
    EXPECT_EQ(z->Offset(), 7);
    EXPECT_EQ(z->Row(2).Text(), "line 19995");
    // A smaller history drops the oldest at once and pulls the view back within it.
    z->SetHistory(4);
    EXPECT_EQ(z->Lines().size(), 4u);
    EXPECT_EQ(z->Row(0).Text(), "line 19999");
    // Four entries less three rows allow an offset of 1 at most, so the view moves from 7 to 1 and
    // row 0 shows entry 1.
    EXPECT_EQ(z->Offset(), 1);
}

TEST_F(MessageZoneTest, AZoneNarrowerThanOneCharacterStillEnds) {
    CMessageZone* z = Zone(2, true, 1);
    z->AddLine("wide", WHITE);
    // Not even one letter fits in a pixel, so cutting at the width would take nothing and never
    // get further. The word is kept whole in one line instead.
    EXPECT_EQ(z->Lines().size(), 1u);
    EXPECT_EQ(z->Row(0).Text(), "wide");
}

}  // namespace

TEST_F(MessageZoneTest, TheWheelFindsTheZoneOverItsRowsOnly) {
    CMessageZone* z = Zone(3, false, 200);  // rows at y 100, 112, 124, from x 5
    z->AddLine("one", WHITE);
    // Asking for a row makes the zone lay its rows out before Covers is tried.
    z->Row(0);  // laid out
    EXPECT_TRUE(z->Covers(5, 100));
    // The last point inside: x runs from 5 to 5 + 200 - 1 = 204, and y from 100 to 100 + 3 * 12 -
    // 1 = 135.
    EXPECT_TRUE(z->Covers(204, 135));
    EXPECT_FALSE(z->Covers(4, 110)) << "left of it";
    EXPECT_FALSE(z->Covers(205, 110)) << "right of its width";
    EXPECT_FALSE(z->Covers(50, 99)) << "above the first row";
    EXPECT_FALSE(z->Covers(50, 136)) << "below the last";
}
