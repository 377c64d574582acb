// SPDX-License-Identifier: GPL-3.0-or-later
// One game-screen frame with the software renderer: 2,000 colour-keyed 24 x 24 blocks,
// 200 zoomed ones and 40 text elements into an 800 x 600 back buffer, presented.
// Goal: a median under 2 ms for the whole frame.
// Runs on SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "CDisplayDevice.h"
#include "CMessageBoxes.h"
#include "CSpriteElement.h"
#include "CSkinImage.h"
#include "CTextElement.h"
#include "ImageFiles.h"
#include "ScreenLists.h"

namespace {

class CZoomedBlock : public CScreenElement {
public:
    CZoomedBlock(CSkinImage* p, int x, int y, int zoom) : picture(p), x(x), y(y), zoom(zoom) {}
    void Update(double) override {}
    void Attach(CDisplayDevice*) override {}
    void Release() override { delete this; }
    GfxResult Draw() override { return picture->DrawZoomed(x, y, zoom); }
    GfxResult Create() override { return GFX_OK; }
    GfxResult Restore() override { return GFX_OK; }

protected:
    ~CZoomedBlock() override = default;

private:
    CSkinImage* picture;
    int x, y, zoom;
};

std::string WriteBlock(int i) {
    const std::string path = "/tmp/mivara-bench-block" + std::to_string(getpid()) + "_" + std::to_string(i) + ".ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fprintf(f, "P6 24 24 255\n");
    for (int p = 0; p < 24 * 24; ++p) {
        const bool corner = p % 24 < 4 && p / 24 < 4;  // black: keyed away
        const unsigned char px[3] = {static_cast<unsigned char>(corner ? 0 : 40 + i * 30),
                                     static_cast<unsigned char>(corner ? 0 : 200 - i * 20),
                                     static_cast<unsigned char>(corner ? 0 : 90)};
        std::fwrite(px, 1, 3, f);
    }
    std::fclose(f);
    return path;
}

// The game screen of the benchmarks, built once.
struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The window's own pixels in memory, not a texture of a GL renderer behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        device = std::make_unique<CDisplayDevice>(lists, boxes);
        device->AdoptRenderer(window, renderer, 800, 600);
        CSkinImage* blocks[7];
        for (int i = 0; i < 7; ++i) {
            const std::string path = WriteBlock(i);
            blocks[i] = RegisterImage(lists, MakeElement<CSkinImage>(path, 0));
            std::remove(path.c_str());
        }
        for (int i = 0; i < 2000; ++i)
            AddToDrawList(lists, MakeElement<CSpriteElement>(blocks[i % 7], (i * 37) % 776, (i * 53) % 576), true)
                ->SetVisible(true);
        for (int i = 0; i < 200; ++i)
            AddToDrawList(lists, MakeElement<CZoomedBlock>(blocks[i % 7], (i * 41) % 776, (i * 29) % 576, 10 + i % 90), true)
                ->SetVisible(true);
        for (int i = 0; i < 40; ++i) {
            auto* t = AddToDrawList(lists, MakeElement<CTextElement>(), true);
            t->SetFont("NULL", "DejaVu Sans", 16, false, i % 2 == 1);
            t->SetColour(MakeColour(255, 255, 100 + i));
            t->SetText("player " + std::to_string(i) + ": 001250");
            t->SetPosition((i % 4) * 200, (i / 4) * 60);
            t->Create();
            t->SetVisible(true);
        }
        device->DrawFrame();  // the game's first frame
    }
    ~Scene() {
        lists.ReleaseAll();
        device.reset();
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    CMessageBoxes boxes;
    CScreenLists lists;
    std::unique_ptr<CDisplayDevice> device;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The whole frame: clear, 2,240 elements, present.
void BM_GameScreenFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) benchmark::DoNotOptimize(scene.device->DrawFrame());
}
BENCHMARK(BM_GameScreenFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(1.0);

// Its two halves: drawing into the back buffer, and handing it to the window.
void BM_DrawIntoBackBuffer(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.device->Clear(0);
        scene.lists.drawList.ForEach([](CScreenElement* e) {
            if (e->IsVisible()) e->Draw();
        });
    }
}
BENCHMARK(BM_DrawIntoBackBuffer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(1.0);

void BM_Present(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) benchmark::DoNotOptimize(scene.device->Present());
}
BENCHMARK(BM_Present)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
