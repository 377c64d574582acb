/*
 * Plays a scripted solo game in the trace runner and compares the back buffer, pixel by pixel,
 * with the pictures of the landed blocks. The runner's printer passes its events to the screen's
 * queue, and an observer draws frames as virtual time goes on. Queue, engine and observer are
 * connected before the script runs.
 */
#include <sstream>

#include "CSkinImage.h"
#include "CTraceRunner.h"
#include "ScreenFixture.h"

namespace {
// Observes the traced game the way --render does: a frame every 8 ms of virtual time.
struct Frames : ITraceObserver {
    explicit Frames(CHeadlessScreen& h) : h(h) {}
    void OnStep(uint64_t now) override {
        // Short steps add up, because last moves only when a frame is drawn: two steps of 5 ms
        // give one frame of 10 ms, passed on as 0.010 seconds.
        if (now - last < 8) return;
        h.Frame((now - last) * 0.001);
        last = now;
    }
    CHeadlessScreen& h;
    uint64_t last = 0;
};
}  // namespace

TEST_F(ScreenTest, AfterASoloGameTheBackBufferShowsTheLandedBlocks) {
    std::ostringstream trace;
    CTraceRunner runner(trace);
    runner.Printer().SetEventTee(&h->queue);
    screen->SetEngine(&runner.Engine());
    Frames frames(*h);
    runner.SetObserver(&frames);
    screen->LayoutGameScreen();  // the solo start: one table
    const char* script =
        "seed 3\nstart\nqueue 1 4 4\nblock 0 14 2\nblock 1 14 2\nblock 5 14 3\nblock 6 14 6\n"
        "block 6 13 5\nkey 8\nkey 10 0\nwait 900\nkey 10 1\nwait 200\n";
    std::istringstream in(script);
    std::string error;
    ASSERT_TRUE(runner.Run(in, error)) << error;
    // One more frame, so that the events of the final steps are on the picture too.
    h->Frame(0.008);

    const int table = runner.Engine().OwnTable();
    const auto blocks = runner.Engine().Blocks(table);
    ASSERT_GE(blocks.size(), 8u);
    int checked = 0;
    for (const BlockRecord& b : blocks) {
        if (b.row < 10 || b.code >= 7) continue;  // away from the new falling piece
        const int slot = elements->TableToSlot(table);
        CSkinImage* picture = elements->BlockImage(b.code, slot);
        ASSERT_TRUE(picture && picture->Loaded());
        const int x = elements->CellX(b.column, b.row, slot), y = elements->CellY(b.column, b.row, slot);
        // Wrong pixels are counted, so a bad block gives one message and not one for each pixel.
        int wrong = 0;
        for (int py = 0; py < picture->Height(); ++py)
            for (int px = 0; px < picture->Width(); ++px)
                if (h->device->ReadPixel(x + px, y + py) != picture->Surface()->PixelAt(px, py)) ++wrong;
        EXPECT_EQ(wrong, 0) << "block " << b.code << " at " << b.column << "," << b.row;
        ++checked;
    }
    // Keeps the test from passing when the filter above skips everything.
    EXPECT_GE(checked, 8);
    // An empty cell shows no block picture.
    CSkinImage* any = elements->BlockImage(2, 0);
    EXPECT_NE(h->device->ReadPixel(elements->CellX(3, 12, 0) + any->Width() / 2,
                                   elements->CellY(3, 12, 0) + any->Height() / 2),
              any->Surface()->PixelAt(any->Width() / 2, any->Height() / 2));
    // The runner ends with this function while the screen lives on in the fixture, so the screen
    // must let go of the engine first.
    screen->SetEngine(nullptr);
}
