// SPDX-License-Identifier: GPL-3.0-or-later
// One hour of game time of a solo game played by a simple bot on the manual clock, through
// the real in-process server. Reports the wall time, the engine's allocations per landing
// and per plain fall tick. Allocations are counted with a replaced global operator new,
// only while the engine runs (its timer callbacks and the bot's key presses): the manual
// clock's own bookkeeping is not the engine's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CInProcessDelivery.h"
#include "CManualClock.h"
#include "CRandom.h"
#include "GameEvents.h"

namespace {

bool counting = false;
uint64_t allocations = 0;

// Counting on while the engine runs one of its entries, off while the clock files a timer
// away; the previous state comes back at the end of the scope.
class CountingScope {
public:
    explicit CountingScope(bool on) : was(counting) { counting = on; }
    ~CountingScope() { counting = was; }

private:
    bool was;
};

}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr uint64_t HOUR_MS = 60ull * 60 * 1000;
constexpr uint64_t BOT_STEP_MS = 10;  // the bot looks at the game this often

// What the bot and the figures need from the events; allocates nothing.
class BenchSink : public IEventSink, public ISoundSink {
public:
    void RaiseEvent(const GameEventRecord& r) override {
        if (r.type == GameEventType::PIECE_FELL) ++fallsInEntry;
        else ++othersInEntry;
        if (r.type == GameEventType::PIECE_LANDED) ++landings;
        if (r.type == GameEventType::NEW_PIECE) newPiece = true;
        if (r.type == GameEventType::COMBO) ++combos;
    }
    void RaiseTextEvent(const TextEventRecord&) override { ++othersInEntry; }
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
    void Play(int, int) override {}

    uint64_t landings = 0, combos = 0;
    int fallsInEntry = 0, othersInEntry = 0;
    bool newPiece = false;
};

// The manual clock, with each engine callback run with counting on. A callback whose
// only event was one PIECE_FELL is a plain fall tick: its allocations are noted apart.
class CountingClock : public ITimerService {
public:
    explicit CountingClock(BenchSink& sink) : sink(sink) {}
    TimerId Start(uint32_t delayMs, uint32_t resolutionMs, bool periodic, TimerCallback callback,
                  intptr_t user, TimerGroupId group = NO_GROUP) override {
        CountingScope off(false);
        return clock.Start(
            delayMs, resolutionMs, periodic,
            [this, cb = std::move(callback)](TimerId id, intptr_t u) {
                sink.fallsInEntry = sink.othersInEntry = 0;
                const uint64_t before = allocations;
                {
                    CountingScope on(true);
                    cb(id, u);
                }
                if (sink.fallsInEntry == 1 && sink.othersInEntry == 0) {
                    ++fallTicks;
                    fallTickAllocations += allocations - before;
                }
            },
            user, group);
    }
    TimerGroupId NewGroup() override { return clock.NewGroup(); }
    void CloseGroup(TimerGroupId group) override { clock.CloseGroup(group); }
    void Kill(TimerId id) override {
        CountingScope off(false);
        clock.Kill(id);
    }
    uint64_t NowMs() const override { return clock.NowMs(); }
    void Advance(uint64_t ms) { clock.Advance(ms); }

    uint64_t fallTicks = 0, fallTickAllocations = 0;

private:
    CManualClock clock;
    BenchSink& sink;
};

struct Game {
    BenchSink sink;
    CountingClock clock{sink};
    CRandom random{20240601};
    CGameServer server{random};
    CGameEngine engine{clock, random, sink, sink, nullptr};
    CInProcessDelivery delivery{engine, server};
    uint32_t botState = 12345;
    uint64_t games = 0;

    Game() {
        engine.SetSessionLink(&delivery);
        server.AttachTransport(&delivery);
    }

    int BotRoll(int n) {
        botState = botState * 1103515245u + 12345u;
        return static_cast<int>((botState >> 16) % static_cast<uint32_t>(n));
    }

    void Start() {
        CountingScope on(true);
        server.HostGame("", true, 0, 1, nullptr);
        engine.SetSolo();
        engine.KeyAction(PlayerAction::TAKE_TABLE, 0);
        engine.StartGame();
        ++games;
    }

    // A new piece: let go of the drop key, turn it, steer it to a column, drop it.
    void Steer() {
        CountingScope on(true);
        engine.KeyAction(PlayerAction::FAST_DROP, 1);
        for (int r = BotRoll(3); r > 0; --r) engine.KeyAction(PlayerAction::ROTATE);
        const int target = BotRoll(TABLE_COLUMNS);
        const int column = engine.PieceColumn();
        const PlayerAction move = target > column ? PlayerAction::RIGHT : PlayerAction::LEFT;
        for (int i = std::abs(target - column); i > 0; --i) engine.KeyAction(move);
        engine.KeyAction(PlayerAction::FAST_DROP, 0);
    }

    void PlayFor(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += BOT_STEP_MS) {
            clock.Advance(BOT_STEP_MS);
            if (!engine.Playing()) Start();
            if (sink.newPiece) {
                sink.newPiece = false;
                Steer();
            }
        }
    }
};

void BM_SoloHour(benchmark::State& state) {
    uint64_t landings = 0, games = 0, engineAllocations = 0, fallTicks = 0, fallAllocations = 0,
             combos = 0;
    for (auto _ : state) {
        Game game;
        allocations = 0;
        game.Start();
        game.PlayFor(HOUR_MS);
        landings += game.sink.landings;
        combos += game.sink.combos;
        games += game.games;
        engineAllocations += allocations;
        fallTicks += game.clock.fallTicks;
        fallAllocations += game.clock.fallTickAllocations;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["landings"] = landings / runs;
    state.counters["games"] = games / runs;
    state.counters["combos"] = combos / runs;
    state.counters["engine_allocs"] = engineAllocations / runs;
    state.counters["allocs_per_landing"] = landings ? double(engineAllocations) / landings : 0;
    state.counters["fall_ticks"] = fallTicks / runs;
    state.counters["allocs_per_fall_tick"] = fallTicks ? double(fallAllocations) / fallTicks : 0;
}
BENCHMARK(BM_SoloHour)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
