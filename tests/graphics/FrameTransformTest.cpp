#include <gtest/gtest.h>

#include "CFrameTransform.h"

namespace {

TEST(FrameTransform, PlacesTheFrameKeepingItsShape) {
    using S = FrameScaling;
    struct Case {
        int ow, oh, fw, fh;
        S scaling;
        GfxRect want;
    } cases[] = {
        {1024, 768, 800, 600, S::Centre, {112, 84, 912, 684}},
        {800, 600, 800, 600, S::Centre, {0, 0, 800, 600}},
        {801, 601, 800, 600, S::Centre, {0, 0, 800, 600}},
        // A window smaller than the frame shrinks it rather than cutting it off.
        {640, 480, 800, 600, S::Centre, {0, 0, 640, 480}},
        // Wide screens: bars left and right; tall windows: bars above and below.
        {1920, 1080, 800, 600, S::Fit, {240, 0, 1680, 1080}},
        {1000, 1200, 800, 600, S::Fit, {0, 225, 1000, 975}},
        {1600, 1200, 800, 600, S::Fit, {0, 0, 1600, 1200}},
        // Whole multiples only: 1x for 800x600 on 1920x1080, 2x for 640x480.
        {1920, 1080, 800, 600, S::WholeNumber, {560, 240, 1360, 840}},
        {1920, 1080, 640, 480, S::WholeNumber, {320, 60, 1600, 1020}},
        {700, 500, 800, 600, S::WholeNumber, {17, 0, 683, 500}},
        {0, 0, 800, 600, S::Fit, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFrameTransform::Place(c.ow, c.oh, c.fw, c.fh, c.scaling), c.want)
            << c.ow << "x" << c.oh << " frame " << c.fw << "x" << c.fh << " scaling "
            << static_cast<int>(c.scaling);
}

TEST(FrameTransform, WindowPointsLandWhereTheyAreSeen) {
    CFrameTransform t;
    // 800x600 letterboxed on 1920x1080: 1.8x, 240 pixels of bar on each side.
    t.Set(1920, 1080, 800, 600, FrameScaling::Fit);
    struct Case {
        int wx, wy, fx, fy;
    } cases[] = {
        {240, 0, 0, 0},       {1679, 1079, 799, 599},
        {960, 540, 400, 300}, {239, 10, -1, 5},  // the bar left of the frame is outside it
        {1680, 0, 800, 0},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        t.ToFrame(c.wx, c.wy, x, y);
        EXPECT_EQ(x, c.fx) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.fy) << c.wx << "," << c.wy;
    }
    // A stretched 1600x1200 desktop: the middle of the window is the middle of the frame.
    t.Set(1600, 1200, 800, 600, FrameScaling::Fit);
    int x = 0, y = 0;
    t.ToFrame(800, 600, x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    // A high-density display: window coordinates are half the output's pixels.
    t.Set(1920, 1080, 800, 600, FrameScaling::Fit, 960, 540);
    t.ToFrame(120, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    t.ToFrame(480, 270, x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

TEST(FrameTransform, FrameRectanglesCoverTheirOutputPixels) {
    CFrameTransform t;
    t.Set(1920, 1080, 800, 600, FrameScaling::Fit);
    EXPECT_EQ(t.ToOutput(GfxRect{0, 0, 800, 600}), (GfxRect{240, 0, 1680, 1080}));
    // 1.8x: a pixel at 1 covers output 1.8 .. 3.6, so pixels 1 .. 3 of the frame's output.
    EXPECT_EQ(t.ToOutput(GfxRect{1, 1, 2, 2}), (GfxRect{241, 1, 244, 4}));
    EXPECT_FALSE(t.OneToOne());
    t.Set(1024, 768, 800, 600, FrameScaling::Centre);
    EXPECT_TRUE(t.OneToOne());
    EXPECT_EQ(t.ToOutput(GfxRect{10, 20, 30, 40}), (GfxRect{122, 104, 142, 124}));
}

}  // namespace
