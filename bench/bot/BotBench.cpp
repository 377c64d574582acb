// SPDX-License-Identifier: GPL-3.0-or-later
// Computer players: how long one decision takes at the top level (the median and the 99th
// percentile over thousands of pieces on tables a strong player leaves), and how often a
// stronger level beats a weaker one over 100 headless two-player rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CBotPlayer.h"
#include "CLocalMatch.h"

namespace {

constexpr int DECISIONS = 4000;
constexpr int STRENGTH_ROUNDS = 100;

// Tables a level-5 player meets: it plays its own pieces, and now and then a row pushed
// in from below (as an opponent's spell does) keeps the table from staying low.
void DecisionTime(benchmark::State& state) {
    const BotLevel& level = BotLevelSettings(MAX_BOT_LEVEL);
    std::vector<double> micros;
    micros.reserve(DECISIONS);
    for (auto _ : state) {
        CRandom r(17);
        CBotBoard board;
        const int32_t periods[] = {350, 200, 90};
        micros.clear();
        for (int i = 0; i < DECISIONS; ++i) {
            OwnGameView view;
            view.playing = true;
            view.pieceColumn = 3;
            view.pieceRow = 0;
            view.piece = {r.RandRange(0, 7), r.RandRange(0, 7), r.RandRange(0, 7)};
            view.next = {r.RandRange(0, 7), r.RandRange(0, 7), r.RandRange(0, 7)};
            view.fallPeriod = periods[(i / 200) % 3];
            for (int x = 0; x < CBotBoard::COLUMNS; ++x)
                for (int y = 0; y < CBotBoard::ROWS; ++y)
                    view.cells[x * CBotBoard::ROWS + y] = board.Code(x, y);
            auto start = std::chrono::steady_clock::now();
            std::vector<Placement> ranked = CBotPlayer::Think(view, level);
            auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            benchmark::DoNotOptimize(ranked.data());
            const Placement& best = ranked.front();
            bool lost = board.Land(best.column, CPlacementSearch::Rotated(view.piece, best.rotations)).lost;
            if (!lost && r.RandRange(0, 6) == 0) {
                // A row from below, as "Add row" pushes it in.
                for (int x = 0; x < CBotBoard::COLUMNS; ++x) {
                    for (int y = 0; y + 1 < CBotBoard::ROWS; ++y) board.Set(x, y, board.Code(x, y + 1));
                    board.Set(x, CBotBoard::ROWS - 1, static_cast<int8_t>(r.RandRange(0, 7)));
                }
                board.Settle();
            }
            if (lost || board.Top(3) < 4) board = CBotBoard();
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(DecisionTime)->Iterations(1)->Unit(benchmark::kMillisecond);

// Share of rounds the first level wins against the second, two bots alone.
void Strength(benchmark::State& state) {
    const int strong = static_cast<int>(state.range(0)), weak = static_cast<int>(state.range(1));
    int wins = 0, draws = 0;
    uint64_t gameMs = 0;
    for (auto _ : state) {
        std::vector<BotConfig> bots{{strong, BotName("Ada", strong), 101},
                                    {weak, BotName("Alan", weak), 202}};
        CLocalMatch match(bots, 42);
        for (int round = 0; round < STRENGTH_ROUNDS; ++round) {
            CLocalMatch::Round r = match.PlayRound();
            wins += r.winner == 0;
            draws += r.winner < 0;
            gameMs += r.lengthMs;
        }
        if (!match.Faults().empty()) state.SkipWithError(match.Faults().front().c_str());
    }
    state.counters["win_pct"] = 100.0 * wins / STRENGTH_ROUNDS;
    state.counters["draws"] = draws;
    state.counters["round_s"] = gameMs / 1000.0 / STRENGTH_ROUNDS;
}
BENCHMARK(Strength)->Args({5, 1})->Args({3, 1})->Args({2, 1})->Args({4, 3})->Args({5, 3})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
