// SPDX-License-Identifier: GPL-3.0-or-later
// The game draws and shows only what changed from one frame to the next. Over a scripted
// game with particles, combos, the view effects and the spell pile, every such frame must
// be the frame drawn whole, and the window must show it.
#include <SDL.h>

#include <functional>
#include <sstream>
#include <utility>

#include "CDrawSurface.h"
#include "CTraceRunner.h"
#include "ScreenFixture.h"

namespace {

// The window's frame area against the back buffer, scaled the nearest-pixel way; the
// number of pixels that differ.
int WrongWindowPixels(CDisplayDevice& device) {
    SDL_Surface* window = SDL_GetWindowSurface(device.Window());
    SDL_Surface* back = device.BackBuffer();
    if (!window || !back) return -1;
    const GfxRect& p = device.PresentationRect();
    int wrong = 0;
    for (int y = p.top; y < p.bottom; ++y) {
        const int sy = (y - p.top) * back->h / p.Height();
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(back->pixels) +
                                                           sy * back->pitch);
        const auto* out = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(window->pixels) +
                                                            y * window->pitch);
        for (int x = p.left; x < p.right; ++x)
            if ((out[x] & 0xFFFFFF) != (in[(x - p.left) * back->w / p.Width()] & 0xFFFFFF)) ++wrong;
    }
    return wrong;
}

using Moments = std::vector<std::pair<uint64_t, std::function<void()>>>;

// Every 16 ms of the game's clock a frame: drawn whole the way the game always drew it
// (first run), or drawn and shown only where it changed (second run), against the first
// run's pictures. Elements draw once per frame (a shaking block takes a random step as it
// draws), so each way gets a run of its own, on the same seeds. `moments` run at their
// times.
struct FrameByFrame : ITraceObserver {
    FrameByFrame(CHeadlessScreen& h, Moments moments, std::vector<std::vector<uint32_t>>& pictures,
                 bool whole)
        : h(h), moments(std::move(moments)), pictures(pictures), whole(whole) {}
    void OnStep(uint64_t now) override {
        while (next < this->moments.size() && this->moments[next].first <= now)
            this->moments[next++].second();
        if (now - last < 16) return;
        const double step = (now - last) * 0.001;
        last = now;
        if (whole) {
            h.Frame(step);
            pictures.emplace_back();
            h.device->ReadPixels(pictures.back());
            return;
        }
        h.FrameChanged(step);
        int64_t area = 0;
        for (const GfxRect& r : h.device->PaintedRects()) area += int64_t{r.Width()} * r.Height();
        if (area > 0 && area < h.device->Width() * h.device->Height() / 4) ++partFrames;
        h.device->ReadPixels(picture);
        if (frames < pictures.size() && picture != pictures[frames] && firstWrongFrame < 0) {
            firstWrongFrame = static_cast<int>(frames);
            for (size_t i = 0; i < picture.size(); ++i)
                wrongPixels += picture[i] != pictures[frames][i];
        }
        ++frames;
        h.device->PresentChanged();
        const int wrongShown = WrongWindowPixels(*h.device);
        if (wrongShown != 0 && firstWrongShown < 0)
            firstWrongShown = static_cast<int>(frames), shownWrong = wrongShown;
    }
    CHeadlessScreen& h;
    Moments moments;
    std::vector<std::vector<uint32_t>>& pictures;
    const bool whole;
    size_t next = 0, frames = 0;
    uint64_t last = 0;
    int partFrames = 0;
    int firstWrongFrame = -1, firstWrongShown = -1;
    long wrongPixels = 0, shownWrong = 0;
    std::vector<uint32_t> picture;
};

class ChangedFrameTest : public ScreenTest {
protected:
    // The moments are made for the screen of each run.
    void PlayAndCompare(const char* script, const std::function<Moments()>& moments,
                        const std::function<void()>& prepare = {}) {
        std::vector<std::vector<uint32_t>> pictures;
        FrameByFrame whole = Play(script, moments(), pictures, true, prepare);
        // A fresh screen on the same seeds for the second way.
        h.reset();
        ScreenTest::SetUp();
        FrameByFrame changed = Play(script, moments(), pictures, false, prepare);
        EXPECT_GT(pictures.size(), 300u);
        EXPECT_EQ(changed.frames, pictures.size());
        EXPECT_EQ(changed.firstWrongFrame, -1) << changed.wrongPixels << " pixels differ";
        EXPECT_EQ(changed.firstWrongShown, -1) << changed.shownWrong << " pixels shown wrong";
        // Most frames touch a small part of the screen: were they all drawn whole, the
        // comparison would prove nothing.
        EXPECT_GT(changed.partFrames, static_cast<int>(changed.frames / 2));
    }

    FrameByFrame Play(const char* script, Moments moments,
                      std::vector<std::vector<uint32_t>>& pictures, bool whole,
                      const std::function<void()>& prepare) {
        if (prepare) prepare();
        std::ostringstream trace;
        CTraceRunner runner(trace);
        runner.Printer().SetEventTee(&h->queue);
        screen->SetEngine(&runner.Engine());
        screen->LayoutGameScreen();
        FrameByFrame frames(*h, std::move(moments), pictures, whole);
        runner.SetObserver(&frames);
        std::istringstream in(script);
        std::string error;
        EXPECT_TRUE(runner.Run(in, error)) << error;
        screen->SetEngine(nullptr);
        return frames;
    }
};

// A combo on a prepared floor, falling pieces, spells on us (shaking, vortex, one colour,
// swapped keys, gravities, rows added and removed, bombs) and a pile that fills and empties.
constexpr const char* GAME =
    "seed 7\nstart\nqueue 1 4 4\n"
    "key 8\nkey 8\nkey 10 0\nwait 600\nkey 10 1\n"
    "block 0 14 1\nblock 1 14 1\nblock 3 14 4\nblock 4 14 4\nkey 9\nkey 10 0\nwait 700\nkey 10 1\n"
    "wait 1200\nspell 21\nwait 1500\nspell 25\nwait 1500\nspell 26\nwait 800\nspell 14\n"
    "spell 12\nwait 600\nspell 7\nwait 400\nspell 18\nwait 800\nspell 13\nspell 22\nwait 600\n"
    "spell 9\nspell 8\nwait 1500\n";

TEST_F(ChangedFrameTest, EveryFrameDrawnWhereItChangedIsTheWholeFrame) {
    PlayAndCompare(GAME, [this] {
        auto raise = [this](int32_t type, int32_t a1) {
            return [this, type, a1] { h->queue.RaiseEvent(MakeGameEvent(type, a1)); };
        };
        return Moments{{900, raise(Code(GameEventType::SPELL_GAINED), 7)},
                       {1000, raise(Code(GameEventType::SPELL_GAINED), 21)},
                       {1100, raise(Code(GameEventType::SPELL_GAINED), 12)},
                       {2500, raise(Code(GameEventType::COMBO), 3)},
                       {5000, raise(Code(GameEventType::SPELL_TOP), 21)},
                       {5200, raise(Code(GameEventType::SPELL_GAINED), 25)},
                       {7000, raise(Code(GameEventType::SPELL_TOP), -1)}};
    });
}

TEST_F(ChangedFrameTest, StretchedWindowShowsTheChangesScaled) {
    // The frame scaled up to fill a window larger than it, by an uneven factor.
    PlayAndCompare(
        "seed 3\nstart\nqueue 1 4 4\nkey 8\nkey 10 0\nwait 900\nkey 10 1\nspell 21\nwait 4000\n"
        "spell 9\nwait 2000\n",
        [] { return Moments{}; },
        [this] {
            SDL_SetWindowSize(h->device->Window(), 1131, 847);
            SDL_PumpEvents();  // the renderer learns the new size
            h->device->SetScaling(FrameScaling::Fit);
            h->device->UpdateBounds();
            EXPECT_GT(h->device->PresentationRect().Width(), 1100);
        });
}

}  // namespace
