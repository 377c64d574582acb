/*
 * Checks the screen's element lists, its buttons and its file-backed pictures on the fixture's
 * device. Elements come from MakeElement and are handed to AddToDrawList or RegisterImage, which
 * give back a plain pointer; that pointer is good only until the element is removed or the lists
 * are released. Probe makes the lists' calls countable, and RecordingWindow catches what a button
 * sends. The button and picture tests build on the same `lists` and read results back as pixels,
 * return codes or message box counts.
 */
#include "CButtonElement.h"
#include "CSkinImage.h"
#include "CSpriteElement.h"
#include "GfxFixture.h"
#include "ImageFiles.h"
#include "ScreenLists.h"

namespace {

// An element that counts its releases and can remove itself while being updated.
class Probe : public CScreenElement {
public:
    // `released` refers to a counter in the test, so it can still be read once the probe has
    // deleted itself. Without `removeFrom` the probe stays on its list when updated.
    Probe(int& released, CScreenLists* removeFrom = nullptr)
        : released(released), removeFrom(removeFrom) {}
    void Update(double) override {
        // Counted before the removal, because RemoveFromDrawList ends in Release() and so in
        // `delete this`; no member may be touched after it.
        ++updates;
        if (removeFrom) RemoveFromDrawList(*removeFrom, this);  // nothing of it is used after
    }
    void Attach(CDisplayDevice* d) override { attached = d; }
    void Release() override {
        // The count goes up first: the reference is a member and is gone after the delete, while
        // the counter it names lives on.
        ++released;
        delete this;
    }
    GfxResult Draw() override { return GFX_OK; }
    GfxResult Create() override {
        ++creates;
        return GFX_OK;
    }
    GfxResult Restore() override { return GFX_OK; }
    int updates = 0, creates = 0;
    CDisplayDevice* attached = nullptr;

private:
    int& released;
    CScreenLists* removeFrom;
};

// Takes the place of the window and keeps messages in the order sent, so a test can check their
// number as well as their content.
struct RecordingWindow : IWindowMessageSink {
    struct Sent {
        uint32_t message;
        int32_t wparam, lparam;
    };
    std::vector<Sent> sent;
    void SendWindowMessage(uint32_t m, int32_t w, int32_t l) override { sent.push_back({m, w, l}); }
};

using ScreenListsTest = GfxTest;

TEST_F(ScreenListsTest, AddAttachesCreatesAndRemoveReleases) {
    int released = 0;
    Probe* a = AddToDrawList(lists, MakeElement<Probe>(released), true);
    // The last argument picks the end of the list: true appends, false puts in front. Hence b,
    // added second, comes before a.
    Probe* b = AddToDrawList(lists, MakeElement<Probe>(released), false);
    EXPECT_EQ(a->attached, device.get());
    EXPECT_EQ(a->creates, 1);
    std::vector<CScreenElement*> order;
    lists.drawList.ForEach([&](CScreenElement* e) { order.push_back(e); });
    EXPECT_EQ(order, (std::vector<CScreenElement*>{b, a}));

    MoveToDrawListTail(lists, b);
    order.clear();
    lists.drawList.ForEach([&](CScreenElement* e) { order.push_back(e); });
    EXPECT_EQ(order, (std::vector<CScreenElement*>{a, b}));

    // The removal releases a at once, so a must not be used from here on. ReleaseAll then accounts
    // for b alone, taking the count from 1 to 2.
    EXPECT_TRUE(RemoveFromDrawList(lists, a));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(lists.drawList.Size(), 1u);
    lists.ReleaseAll();
    EXPECT_EQ(released, 2);
    EXPECT_TRUE(lists.drawList.Empty());
}

TEST_F(ScreenListsTest, AnElementMayRemoveItselfDuringTheUpdate) {
    int released = 0;
    Probe* first = AddToDrawList(lists, MakeElement<Probe>(released), true);
    // The self-removing probe sits between two others, so the walk has to get past an element that
    // no longer exists. If it read the next link from the deleted one, `last` might not be
    // updated.
    AddToDrawList(lists, MakeElement<Probe>(released, &lists), true);
    Probe* last = AddToDrawList(lists, MakeElement<Probe>(released), true);
    UpdateDrawList(lists, 0.01);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(last->updates, 1);
    EXPECT_EQ(lists.drawList.Size(), 2u);
    // A second pass shows that the list is still properly linked after the removal in the first.
    UpdateDrawList(lists, 0.01);
    EXPECT_EQ(last->updates, 2);
}

// The owner returned by MakeElement must end in Release(), not in a bare delete, which would leave
// the count at 0.
TEST_F(ScreenListsTest, ReleasedThroughElementPtrWhenNobodyTookIt) {
    int released = 0;
    { auto owned = MakeElement<Probe>(released); }
    EXPECT_EQ(released, 1);
}

class ButtonTest : public GfxTest {
protected:
    // The two pictures have one size and different colours, so a single pixel tells which was
    // drawn. The button goes on two lists: the draw list, and the button list that HitTestButtons
    // depends on. No disabled picture is given, which a later test relies on.
    void SetUp() override {
        GfxTest::SetUp();
        lists.window = &window;
        normal = RegisterImage(lists, MakeElement<CSkinImage>(WriteBmp("n.bmp", 40, 20, RGB(255, 0, 0))));
        pressed = RegisterImage(lists, MakeElement<CSkinImage>(WriteBmp("p.bmp", 40, 20, RGB(0, 255, 0))));
        button = AddToDrawList(lists, MakeElement<CButtonElement>(), true);
        button->SetPictures(normal, pressed, nullptr);
        button->SetPosition(10, 10);
        button->SetMessage(0x8005, 8, 0);
        button->SetVisible(true);
        RegisterButton(lists, button);
    }
    RecordingWindow window;
    CSkinImage* normal = nullptr;
    CSkinImage* pressed = nullptr;
    CButtonElement* button = nullptr;
};

// Both far edges count as inside: 10 + 40 = 50 and 10 + 20 = 30 still hit, 51 and 31 do not. The
// clickable area is thus one column and one row larger than the picture.
TEST_F(ButtonTest, HitRectangleIncludesRightAndBottomEdges) {
    EXPECT_EQ(button->Width(), 40);
    EXPECT_EQ(button->Height(), 20);
    struct Case {
        int x, y, hit;
    } cases[] = {{10, 10, 1}, {50, 30, 1}, {30, 20, 1}, {51, 30, 0}, {50, 31, 0}, {9, 10, 0}, {10, 9, 0}};
    for (const auto& c : cases) {
        // A hit leaves the button pressed, so each case starts again from NORMAL.
        button->SetState(CButtonElement::NORMAL);
        EXPECT_EQ(button->HitTest(c.x, c.y, 0), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(button->State(), c.hit ? CButtonElement::PRESSED : CButtonElement::NORMAL);
    }
    // These were all calls with a last argument of 0, the press; a message goes out only on the
    // release, 1.
    EXPECT_TRUE(window.sent.empty());
}

TEST_F(ButtonTest, ActsOnReleaseOverIt) {
    EXPECT_TRUE(HitTestButtons(lists, 20, 15, 0));
    EXPECT_EQ(button->State(), CButtonElement::PRESSED);
    EXPECT_TRUE(HitTestButtons(lists, 20, 15, 1));
    EXPECT_EQ(button->State(), CButtonElement::NORMAL);
    ASSERT_EQ(window.sent.size(), 1u);
    EXPECT_EQ(window.sent[0].message, 0x8005u);
    EXPECT_EQ(window.sent[0].wparam, 8);
    // Pressed, then moved off and released elsewhere: nothing is sent.
    button->HitTest(20, 15, 0);
    // Moving off with the button held already puts it back to NORMAL, so the release that follows
    // finds nothing pressed.
    EXPECT_FALSE(HitTestButtons(lists, 100, 100, 0));
    EXPECT_EQ(button->State(), CButtonElement::NORMAL);
    EXPECT_FALSE(HitTestButtons(lists, 100, 100, 1));
    EXPECT_EQ(window.sent.size(), 1u);
}

TEST_F(ButtonTest, DisabledIgnoresEverything) {
    button->SetState(CButtonElement::DISABLED);
    EXPECT_EQ(button->HitTest(20, 15, 0), 0);
    EXPECT_EQ(button->HitTest(20, 15, 1), 0);
    // A miss returns a pressed button to NORMAL; a disabled one must not be re-enabled that way.
    EXPECT_EQ(button->HitTest(100, 100, 0), 0);
    EXPECT_EQ(button->State(), CButtonElement::DISABLED);
    EXPECT_TRUE(window.sent.empty());
}

TEST_F(ButtonTest, EachStateDrawsItsPictureOrTheNormalOne) {
    struct Case {
        int state;
        uint32_t colour;
    } cases[] = {{CButtonElement::NORMAL, RGB(255, 0, 0)},
                 {CButtonElement::PRESSED, RGB(0, 255, 0)},
                 {CButtonElement::DISABLED, RGB(255, 0, 0)}};  // no disabled picture given
    for (const auto& c : cases) {
        button->SetState(c.state);
        // Clearing keeps the previous case's pixels from passing for this one's. The pixel read,
        // (15, 15), lies inside the picture, which starts at (10, 10).
        device->Clear(0);
        EXPECT_EQ(button->Draw(), GFX_OK);
        EXPECT_EQ(Pixel(15, 15), c.colour) << c.state;
    }
}

TEST_F(ButtonTest, RemovingAButtonFromTheScreenTakesItOffTheButtonList) {
    // The button is released here, so an entry left on the button list would point to a deleted
    // object at the next click.
    EXPECT_TRUE(RemoveFromDrawList(lists, button));
    EXPECT_TRUE(lists.buttonList.Empty());
    EXPECT_FALSE(HitTestButtons(lists, 20, 15, 1));
}

using SkinImageTest = GfxTest;

// The six pixel bytes are given with their length because they contain zeros, at which a plain
// literal would end.
TEST_F(SkinImageTest, LoaderIsChosenByTheEndOfTheNameWithoutCase) {
    // The same Netpbm bytes under several names: only a name not ending in jpg reaches the
    // Netpbm reader; bmp goes to the bitmap loader, jpg (any case) to the JPEG decoder.
    const std::string ppm = "P6 2 1 255\n" + std::string("\xff\x00\x00\x00\x00\xff", 6);
    struct Case {
        std::string name;
        bool loads;
    } cases[] = {{"pic.ppm", true}, {"pic.jpeg", true}, {"pic.JPG", false}, {"pic.BMP", false}};
    for (const auto& c : cases) {
        boxes.Clear();
        auto* p = RegisterImage(lists, MakeElement<CSkinImage>(WriteFile(c.name, ppm)));
        EXPECT_EQ(p->Loaded(), c.loads) << c.name;
        // Only the JPEG decoder's failure brings up a message box; the bitmap loader fails
        // silently.
        EXPECT_EQ(boxes.Count(), c.name == "pic.JPG" ? 1u : 0u) << c.name;
    }
    // A real bitmap under an upper-case ending loads, so pic.BMP failed for its content, not its
    // name. (2, 1) is the last pixel of a 3 by 2 picture.
    auto* bmp = RegisterImage(lists, MakeElement<CSkinImage>(WriteBmp("caps.BMP", 3, 2, RGB(1, 2, 3))));
    EXPECT_TRUE(bmp->Loaded());
    EXPECT_EQ(bmp->Surface()->PixelAt(2, 1), RGB(1, 2, 3));
}

TEST_F(SkinImageTest, AMissingFileIsAnEmptyPictureThatDrawsNothing) {
    auto* missing = RegisterImage(lists, MakeElement<CSkinImage>("noname", 0));
    EXPECT_FALSE(missing->Loaded());
    EXPECT_EQ(missing->Width(), 0);
    EXPECT_EQ(missing->Height(), 0);
    EXPECT_TRUE(GfxFailed(missing->DrawAt(0, 0)));
    // A sprite may be built on a picture that did not load; its Draw then reports failure.
    auto* sprite = AddToDrawList(lists, MakeElement<CSpriteElement>(missing, 0, 0), true);
    EXPECT_TRUE(GfxFailed(sprite->Draw()));
}

TEST_F(SkinImageTest, RestoreReloadsTheFileAndKeepsTheKey) {
    const std::string path = WriteFile("r.ppm", "P3 1 1 255 0 0 0");
    auto* p = RegisterImage(lists, MakeElement<CSkinImage>(path, 0));
    ASSERT_TRUE(p->Loaded());
    EXPECT_TRUE(p->Surface()->Keyed());
    // The same path now holds blue instead of red, so a blue pixel after Restore proves that the
    // file was read again rather than a kept copy used.
    WriteFile("r.ppm", "P3 1 1 255 0 0 255");
    EXPECT_EQ(p->Restore(), GFX_OK);
    EXPECT_EQ(p->Surface()->PixelAt(0, 0), RGB(0, 0, 255));
    EXPECT_TRUE(p->Surface()->Keyed());
}

}  // namespace

// A background that paints every pixel lets the frame skip its clearing; one with a
// transparent pixel, one that leaves a strip uncovered, or a hidden one must not.
TEST_F(ScreenListsTest, OnlyAnOpaqueBackgroundOverTheWholeScreenCoversIt) {
    const std::string full = WriteBmp("full.bmp", SCREEN_W, SCREEN_H, RGB(30, 60, 90));
    const std::string holed = WriteBmp("holed.bmp", SCREEN_W, SCREEN_H, RGB(30, 60, 90), 4, RGB(0, 0, 0));
    const std::string narrow = WriteBmp("narrow.bmp", SCREEN_W - 1, SCREEN_H, RGB(30, 60, 90));
    struct Case {
        const char* what;
        std::string file;
        // Black is 0 and so a real key; NO_COLOUR is what means no key at all.
        int32_t key;
        int x;
        bool visible, covers;
    } cases[] = {
        {"opaque, keyed by a colour it lacks", full, 0, 0, true, true},
        {"not keyed", holed, NO_COLOUR, 0, true, true},
        {"keyed black with black pixels", holed, 0, 0, true, false},
        {"one column short", narrow, 0, 0, true, false},
        {"moved right", full, 0, 1, true, false},
        {"hidden", full, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        CSkinImage* picture = RegisterImage(lists, MakeElement<CSkinImage>(c.file, c.key));
        auto* background = AddToDrawList(lists, MakeElement<CSpriteElement>(picture, c.x, 0), false);
        background->SetVisible(c.visible);
        EXPECT_EQ(DrawListCoversScreen(lists, SCREEN_W, SCREEN_H), c.covers) << c.what;
        // Without this the opaque background of the first case would stay on the list and cover
        // the screen for the later ones.
        RemoveFromDrawList(lists, background);
    }
    // Drawn over last frame's pixels without a clear, the opaque one leaves none of them.
    CSkinImage* red = RegisterImage(lists, MakeElement<CSkinImage>(WriteBmp("red.bmp", 20, 20, RGB(255, 0, 0))));
    // The red square spans 5 to 24 both ways and so includes (10, 10), the pixel read after the
    // second frame.
    auto* spot = AddToDrawList(lists, MakeElement<CSpriteElement>(red, 5, 5), true);
    spot->SetVisible(true);
    ASSERT_EQ(device->DrawFrame(), GFX_OK);
    RemoveFromDrawList(lists, spot);
    CSkinImage* picture = RegisterImage(lists, MakeElement<CSkinImage>(full, 0));
    AddToDrawList(lists, MakeElement<CSpriteElement>(picture, 0, 0), false)->SetVisible(true);
    ASSERT_EQ(device->DrawFrame(), GFX_OK);
    EXPECT_EQ(Pixel(10, 10), RGB(30, 60, 90));
}
