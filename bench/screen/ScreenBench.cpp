// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of the busiest screen the game draws: the 16-table layout of the default skin
// with every table full (16 x 105 block sprites, spell blocks pulsing among them), 300
// particles in flight and a full spell pile, at 800 x 600 on the software renderer.
// Goal: a median under 2 ms. Run with SDL_VIDEODRIVER=offscreen (set when unset).
#include <benchmark/benchmark.h>

#include "CHeadlessScreen.h"
#include "CParticleSprite.h"

namespace {
void FullScreenFrame(benchmark::State& state) {
    CHeadlessScreen h(MIVARA_RUNTIME_DIR, "Mivara 800-600");
    if (!h.Ok()) {
        state.SkipWithError(h.Error().c_str());
        return;
    }
    CGameScreen& screen = *h.screen;
    screen.OnGameEvent(MakeGameEvent(Code(GameEventType::GAME_START)));
    screen.OnGameEvent(MakeGameEvent(Code(GameEventType::OWN_TABLE), -1, 0, 16));
    screen.OnGameEvent(MakeGameEvent(Code(GameEventType::TABLE_COUNT), 16));
    CSkinElements& e = screen.Elements();
    for (int table = 0; table < 16; ++table)
        for (int column = 0; column < 7; ++column)
            for (int row = 0; row < 15; ++row) {
                const int code = (column * 3 + row + table) % 28;  // every fourth a spell block
                e.AddBlockSprite(column, row, code, table, column * 15 + row + 1);
            }
    for (int kind = 7; kind < 15; ++kind)
        screen.OnGameEvent(MakeGameEvent(Code(GameEventType::SPELL_GAINED), kind));
    // Long-lived particles, so that 300 stay in flight for the whole run.
    for (int i = 0; i < 300; ++i) {
        auto p = MakeElement<CParticleSprite>(e, -1.57, 0, 1e9, i % 7, 3 + i % 10, 0, 0.0);
        p->SetPicture(e.BlockImage(i, 0));
        p->SetVisible(true);
        AddToDrawList(h.lists, std::move(p), true);
    }
    for (auto _ : state) {
        screen.AdvanceFrame(0.008);
        h.DrawBackBuffer();
    }
    state.counters["sprites"] = static_cast<double>(h.lists.drawList.Size());
}
BENCHMARK(FullScreenFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();
