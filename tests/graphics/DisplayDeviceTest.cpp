/*
 * Checks where pictures land on the back buffer and what comes back when they cannot be drawn.
 * Most tests build pictures from small BMP files, put them in the shared lists, draw the list
 * without presenting and read single pixels back. Reading has to come before a frame is presented,
 * which is why DrawList stands in for DrawFrame wherever pixels matter. The last test leaves the
 * fixture aside and lets the device set up its own display on a plain window, to switch modes.
 */
#include "CDisplayDevice.h"

#include "CSkinImage.h"
#include "CSpriteElement.h"
#include "CTextElement.h"
#include "GfxFixture.h"

namespace {

// The wanted boxes take the same margin off both sides. For 33 percent of 25 wide: 33 * 25 / 100 =
// 8, the margin is (25 - 8) / 2 = 8, so x runs from 5 + 8 = 13 to 30 - 8 = 22. That is 9 wide, one
// more than the 8 computed, because the odd pixel stays inside.
TEST(ZoomedRect, ShrinksTowardTheCentreOfItsBox) {
    struct Case {
        int percent, w, h;
        GfxRect both, vertical, horizontal;
    } cases[] = {
        {100, 40, 40, {5, 7, 45, 47}, {5, 7, 45, 47}, {5, 7, 45, 47}},
        {50, 40, 40, {15, 17, 35, 37}, {5, 17, 45, 37}, {15, 7, 35, 47}},
        {0, 40, 40, {25, 27, 25, 27}, {5, 27, 45, 27}, {25, 7, 25, 47}},
        // Odd sizes: p * w / 100 truncates first, the half of the rest truncates again.
        {33, 25, 15, {13, 12, 22, 17}, {5, 12, 30, 17}, {13, 7, 22, 22}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDisplayDevice::ZoomedRect(5, 7, c.percent, c.w, c.h), c.both) << c.percent;
        EXPECT_EQ(CDisplayDevice::ZoomedRectY(5, 7, c.percent, c.w, c.h), c.vertical) << c.percent;
        EXPECT_EQ(CDisplayDevice::ZoomedRectX(5, 7, c.percent, c.w, c.h), c.horizontal) << c.percent;
    }
    // Above 100 the picture is centred on (x, y) itself.
    EXPECT_EQ(CDisplayDevice::ZoomedRect(100, 100, 200, 40, 20), (GfxRect{60, 80, 140, 120}));
}

class DisplayDeviceTest : public GfxTest {
protected:
    // The lists keep the picture until the fixture's Close releases them, so tests hold plain
    // pointers and free nothing.
    CSkinImage* Picture(const std::string& path, int32_t key = NO_COLOUR) {
        return RegisterImage(lists, MakeElement<CSkinImage>(path, key));
    }
    // On top means the tail of the list, drawn last; otherwise the head, drawn first. DrawList
    // skips invisible elements, so the sprite is switched on here.
    CSpriteElement* Sprite(CSkinImage* picture, int x, int y, bool onTop = true) {
        auto* s = AddToDrawList(lists, MakeElement<CSpriteElement>(picture, x, y), onTop);
        s->SetVisible(true);
        return s;
    }
    // Draws the list without presenting, so that the back buffer can be read.
    void DrawList() {
        // Clearing to 0 makes an unpainted pixel read as 0 and keeps an earlier drawing from
        // passing a check.
        device->Clear(0);
        lists.drawList.ForEach([](CScreenElement* e) {
            if (e->IsVisible()) e->Draw();
        });
    }
};

TEST_F(DisplayDeviceTest, PresentationOfAnAdoptedWindow) {
    // SetUp has already opened a 200 x 150 display, which must be closed before another can take
    // its place.
    Close();
    Open(1024, 768, 800, 600);
    // Centred without scaling: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
    EXPECT_EQ(device->PresentationRect(), (GfxRect{112, 84, 912, 684}));
    device->SetScaling(FrameScaling::Fit);
    // The new scaling is applied to the bounds before they are read. Both sides grow by 1.28, so
    // the frame fills the window without bars.
    device->UpdateBounds();
    EXPECT_EQ(device->PresentationRect(), (GfxRect{0, 0, 1024, 768}));
    EXPECT_EQ(device->Present(), GFX_OK);
}

TEST_F(DisplayDeviceTest, BlitsPlaceAndRefuseAsTheRectanglesSay) {
    CSkinImage* red = Picture(WriteBmp("red.bmp", 40, 40, RGB(255, 0, 0)));
    ASSERT_EQ(red->Width(), 40);

    ASSERT_EQ(red->DrawAt(10, 10), GFX_OK);
    EXPECT_EQ(Pixel(10, 10), RGB(255, 0, 0));
    // The right and bottom edges are exclusive: 10 + 40 = 50, so 49 is the last painted pixel and
    // 50 stays black.
    EXPECT_EQ(Pixel(49, 49), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(50, 50), 0u);

    device->Clear(0);
    ASSERT_EQ(red->DrawZoomed(100, 50, 50), GFX_OK);  // (110, 60) - (130, 80)
    EXPECT_EQ(Pixel(109, 65), 0u);
    EXPECT_EQ(Pixel(110, 60), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(129, 79), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(130, 79), 0u);
    EXPECT_EQ(Pixel(120, 80), 0u);

    device->Clear(0);
    // At 0 percent the target has no area, which counts as a failure rather than as a success that
    // draws nothing. (30, 30) is the middle of the box.
    EXPECT_TRUE(GfxFailed(red->DrawZoomed(10, 10, 0)));
    EXPECT_TRUE(GfxFailed(red->DrawZoomedY(10, 10, 0)));
    EXPECT_EQ(Pixel(30, 30), 0u);

    // Past any edge of the back buffer: nothing at all, not even the part inside.
    for (auto [x, y] : {std::pair{SCREEN_W - 39, 10}, {-1, 10}, {10, SCREEN_H - 39}, {10, -1}}) {
        device->Clear(0);
        // One pixel too far is enough: 161 + 40 = 201 on a screen 200 wide.
        EXPECT_EQ(red->DrawAt(x, y), GFX_OUTSIDE) << x << "," << y;
        // The probe lies where a clipped picture would have shown: for x = -1 it reads column 5,
        // inside -1 to 39.
        EXPECT_EQ(Pixel(std::max(x, 0) + 5, std::max(y, 0) + 5), 0u);
    }
    // Exactly touching the right and bottom edges still fits.
    EXPECT_EQ(red->DrawAt(SCREEN_W - 40, SCREEN_H - 40), GFX_OK);
    EXPECT_EQ(Pixel(SCREEN_W - 1, SCREEN_H - 1), RGB(255, 0, 0));
}

TEST_F(DisplayDeviceTest, ColourKeysMakeTheirPixelsTransparent) {
    // 20 x 20 black pictures with a 10 x 10 green centre over a white background.
    const std::string file = WriteBmp("keyed.bmp", 20, 20, RGB(0, 0, 0), 10, RGB(0, 255, 0));
    const std::string white = WriteBmp("white.bmp", 100, 50, RGB(255, 255, 255));
    // The white picture goes in first and so lies behind the others; keyed pixels must show it.
    Sprite(Picture(white), 0, 0);
    // Key 0 is a real key, black, and differs from NO_COLOUR, which leaves the picture opaque. The
    // green centre starts 5 pixels in, so here it covers 15 to 25.
    Sprite(Picture(file, 0), 10, 10);           // black keyed
    Sprite(Picture(file, NO_COLOUR), 40, 10);   // opaque
    Sprite(Picture(file, MakeColour(0, 255, 0)), 70, 10);  // green keyed
    DrawList();
    EXPECT_EQ(Pixel(11, 11), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(20, 20), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(41, 11), 0u);
    EXPECT_EQ(Pixel(71, 11), 0u);
    EXPECT_EQ(Pixel(80, 20), RGB(255, 255, 255));
    // Keyed pictures stay transparent when zoomed too.
    device->Clear(RGB(255, 255, 255));
    // Of the registered pictures just the black-keyed one has key 0. At half size it covers 5 to
    // 15, so (5, 5) falls on its keyed border and (10, 10) on the green.
    lists.imageRegistry.ForEach([&](CSkinImage* p) {
        if (p->ColourKey() == 0) p->DrawZoomed(0, 0, 50);
    });
    EXPECT_EQ(Pixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(10, 10), RGB(0, 255, 0));
}

TEST_F(DisplayDeviceTest, ConvertColourGivesThePixelValueOfTheSurface) {
    CDrawSurface s;
    ASSERT_EQ(s.Create(device.get(), 4, 4), GFX_OK);
    EXPECT_EQ(s.ConvertColour(MakeColour(1, 2, 3)), RGB(1, 2, 3));
    // A newly created surface is black, hence 0.
    EXPECT_EQ(s.ConvertColour(NO_COLOUR), 0u);  // the top-left pixel
    CDrawSurface empty;
    // Without Create there are no pixels to convert for, and all bits set marks the failure. The
    // blit below must refuse the same surface.
    EXPECT_EQ(empty.ConvertColour(0), 0xFFFFFFFFu);
    EXPECT_TRUE(GfxFailed(device->BlitAt(0, 0, &empty)));
}

TEST_F(DisplayDeviceTest, DrawFrameDrawsVisibleElementsHeadToTail) {
    CSkinImage* red = Picture(WriteBmp("r.bmp", 20, 20, RGB(255, 0, 0)));
    CSkinImage* blue = Picture(WriteBmp("b.bmp", 20, 20, RGB(0, 0, 255)));
    CSkinImage* green = Picture(WriteBmp("g.bmp", 20, 20, RGB(0, 255, 0)));
    // Red covers columns 0 to 19, blue 10 to 29 and green 5 to 24. At 7 red hides green, at 12
    // blue hides both, and at 22 blue hides green, so the three probes settle the whole order.
    Sprite(red, 0, 0);
    Sprite(blue, 10, 0);
    Sprite(green, 5, 0, false);  // at the head: behind the two that were there first
    CSpriteElement* hidden = Sprite(green, 50, 0);
    hidden->SetVisible(false);
    DrawList();
    EXPECT_EQ(Pixel(7, 5), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(12, 5), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(22, 5), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(55, 5), 0u);
    EXPECT_EQ(device->DrawFrame(), GFX_OK);
}

TEST_F(DisplayDeviceTest, LostDeviceIsReportedUntilRestored) {
    CSkinImage* red = Picture(WriteBmp("r.bmp", 20, 20, RGB(255, 0, 0)));
    Sprite(red, 0, 0);
    // The event is handed straight to the device, so the test needs neither SDL's queue nor a real
    // reset.
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    EXPECT_TRUE(device->HandleEvent(reset));
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_SURFACE_LOST);
    EXPECT_EQ(device->DrawFrame(), GFX_SURFACE_LOST);
    EXPECT_EQ(device->RestoreSurfaces(), GFX_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);
    // Restoring has to bring back the picture's pixels as well as the device state, so the red is
    // checked again.
    DrawList();
    EXPECT_EQ(Pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(device->DrawFrame(), GFX_OK);
}

TEST_F(DisplayDeviceTest, InitDisplayFailuresShowTheirMessages) {
    EXPECT_TRUE(GfxFailed(device->InitDisplay(nullptr, true)));
    EXPECT_TRUE(GfxFailed(device->InitDisplay(nullptr, false)));
    // The messages are queued in call order: the windowed attempt first, then the full-screen one.
    // Their texts are compared exactly, including the space at the end.
    const auto shown = boxes.Pending();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].text, "Not enough memory. Mivara will now exit. ");
    EXPECT_EQ(shown[0].kind, CMessageBoxes::ERROR_BOX);
    EXPECT_EQ(shown[1].caption, "DirectDraw Sample");
    EXPECT_EQ(shown[1].text, "This display card does not support 640x480x8. ");
}

// The program's own window: switching to full screen and back keeps every element.
TEST(DisplayDeviceOwnWindow, ModeSwitchKeepsPicturesAndTexts) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = SDL_CreateWindow("gfx", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    CMessageBoxes boxes;
    {
        // The inner scope ends the device and the lists, in that order, while the window and SDL's
        // video are still up.
        CScreenLists lists;
        CDisplayDevice device(lists, boxes);
        device.SetSoftwareOnly(true);
        device.SetScreenSize(160, 120);
        // Counts one call for the first InitDisplay and one for each of the two switches, 3 in
        // all.
        int ready = 0;
        device.SetOnDisplayReady([&](CDisplayDevice&) { ++ready; });
        ASSERT_EQ(device.InitDisplay(window, true), GFX_OK);
        EXPECT_EQ(device.PresentationRect(), (GfxRect{80, 60, 240, 180}));

        auto* text = AddToDrawList(lists, MakeElement<CTextElement>(), true);
        text->SetColour(MakeColour(255, 255, 255));
        text->SetText("Score");
        text->Create();
        text->SetVisible(true);
        const int width = text->TextWidth();
        // A width of 0 would make the comparisons after the switches prove nothing.
        ASSERT_GT(width, 0);

        // Full screen first, then back, so the window must have its 320 x 240 again afterwards.
        for (bool windowed : {false, true}) {
            ASSERT_EQ(device.InitDisplay(window, windowed), GFX_OK) << windowed;
            EXPECT_EQ(device.Windowed(), windowed);
            EXPECT_EQ(text->TextWidth(), width);
            EXPECT_EQ(device.DrawFrame(), GFX_OK);
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
        EXPECT_EQ(ready, 3);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
