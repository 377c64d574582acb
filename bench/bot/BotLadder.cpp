// SPDX-License-Identifier: GPL-3.0-or-later
// The computer players' ladder, from many seeded headless rounds on the manual clock (run in
// parallel): how often each level beats the one below in both seat orders, whether the
// first seat has an edge between equals, how each level fares against a plain greedy player
// written apart from the bots, whether any round among 2 to 16 bots outlasts 30 minutes of
// game time, and how fast each level's hands are (keys a second, the busiest second, the
// quickest reaction to a new piece).
//
// BOT_LADDER_ROUNDS (default 100) rounds are played per seed and seat order, 5 seeds.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CGreedyPlayer.h"
#include "CLocalMatch.h"

namespace {

// Pairs and greedy matches use seeds 1 to 5, and pairs play each seed in both seat orders: at 100
// rounds that is 5 x 2 x 100 = 1000 rounds a pair and 500 a greedy match.
constexpr int SEEDS = 5;
// Rounds per match for the groups, whatever BOT_LADDER_ROUNDS says; with two seeds each group
// plays 8.
constexpr int GROUP_ROUNDS = 4;

// atoi gives 0 for text that does not start with a number, so an unset, non-numeric, zero or
// negative setting falls back to 100.
int RoundsPerSeed() {
    const char* text = std::getenv("BOT_LADDER_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 100;
}

// Totals of one match. winsBySeat must have its final size before PlayRounds runs, which indexes
// it without growing it.
struct Outcome {
    std::vector<int> winsBySeat;  // bots in the order given; the greedy player, if any, last
    int rounds = 0, timedOut = 0, noWinner = 0;
    uint64_t longestMs = 0, totalMs = 0;
    std::vector<BotStats> stats;
};

// Adds to `out` and never clears it. A timeout is counted apart from who won, so timedOut and
// noWinner are separate tallies and may overlap.
void PlayRounds(CLocalMatch& match, int rounds, Outcome& out) {
    for (int r = 0; r < rounds; ++r) {
        CLocalMatch::Round round = match.PlayRound();
        ++out.rounds;
        out.timedOut += round.timedOut;
        out.totalMs += round.lengthMs;
        out.longestMs = std::max(out.longestMs, round.lengthMs);
        // The person's win is tested first and goes to the last slot; only then is `winner` taken
        // as a bot's seat, with a negative value meaning nobody won.
        if (round.personWon) ++out.winsBySeat.back();
        else if (round.winner >= 0) ++out.winsBySeat[static_cast<size_t>(round.winner)];
        else ++out.noWinner;
    }
}

// Rounds among bots of `levels` (and the greedy player at the first table when asked).
Outcome Play(const std::vector<int>& levels, bool greedy, uint32_t seed, int rounds) {
    std::vector<BotConfig> bots;
    // Each bot gets its own random seed: match seed 3, seat 2 gives 3000 + 34 + 1 = 3035. Sixteen
    // seats reach an offset of 256 at most, so matches with different seeds share no bot seed.
    for (size_t i = 0; i < levels.size(); ++i)
        bots.push_back({levels[i], BotName(BotBaseName(static_cast<int>(i)), levels[i]),
                        seed * 1000u + static_cast<uint32_t>(i) * 17u + 1u});
    Outcome out;
    out.winsBySeat.assign(levels.size() + (greedy ? 1 : 0), 0);
    std::unique_ptr<CGreedyPlayer> player;
    std::unique_ptr<CLocalMatch> match;
    CLocalMatch::Person person;
    if (greedy) {
        // The greedy player's timers live on the match's clock: made after the match, it
        // needs the clock first; its events reach it through the person's engine.
        struct Forward : IEventSink {
            // Null until the player exists, so events raised while the match is being built are
            // dropped.
            IEventSink* to = nullptr;
            void RaiseEvent(const GameEventRecord& r) override {
                if (to) to->RaiseEvent(r);
            }
            void RaiseTextEvent(const TextEventRecord&) override {}
            void SetCounters(int32_t, int32_t, int) override {}
            void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
        };
        // Static because the match keeps living after this block and would otherwise outlast its
        // event sink; thread_local because several workers run Play at once and each needs its own
        // target.
        static thread_local Forward forward;
        forward.to = nullptr;
        person.name = "Greedy";
        person.events = &forward;
        match = std::make_unique<CLocalMatch>(bots, seed, SuddenDeathRules::DEFAULT_AFTER_MS, &person);
        player = std::make_unique<CGreedyPlayer>(match->Timers());
        player->Attach(match->PersonEngine());
        forward.to = player.get();
        PlayRounds(*match, rounds, out);
        // The player has to go before the match whose timers it uses. Left to scope exit it would
        // go after it, since `player` is declared before `match`, so it is detached and destroyed
        // by hand here.
        player->Attach(nullptr);
        player.reset();
        forward.to = nullptr;
    } else {
        match = std::make_unique<CLocalMatch>(bots, seed);
        PlayRounds(*match, rounds, out);
    }
    // One entry per bot in seat order; the greedy player has none.
    for (size_t i = 0; i < match->BotCount(); ++i) out.stats.push_back(match->Bot(i).Stats());
    // Only the first fault is printed, and the match's rounds still count in the tables.
    if (!match->Faults().empty()) std::fprintf(stderr, "fault: %s\n", match->Faults().front().c_str());
    return out;
}

// Runs the jobs on a few threads; each job is a match of its own.
void RunAll(std::vector<std::function<void()>>& jobs) {
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0, which becomes one thread; 16 cores are held to 6.
    const unsigned threads = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker, so a long match holds
            // up only its own thread. Every worker stops at its first index past the end.
            for (size_t i = next++; i < jobs.size(); i = next++) jobs[i]();
        });
    // Jobs refer to the caller's locals, so none may still run on return. The joins also let main
    // read the totals without the lock.
    for (std::thread& t : pool) t.join();
}

// Key figures of one level summed over many matches. Add does not lock; the jobs call it while
// holding main's mutex.
struct LevelHands {
    uint64_t presses = 0, playMs = 0;
    int most = 0;
    uint32_t quickest = 0;
    void Add(const BotStats& s) {
        presses += static_cast<uint64_t>(s.presses);
        playMs += s.playMs;
        most = std::max(most, s.mostPressesInASecond);
        // Zero stands for no reaction measured, on both sides: samples of 0, 180, 0 and 150 leave
        // 150, not 0.
        if (s.quickestReactionMs != 0 && (quickest == 0 || s.quickestReactionMs < quickest))
            quickest = s.quickestReactionMs;
    }
};

}  // namespace

int main() {
    const int rounds = RoundsPerSeed();
    std::mutex lock;
    std::vector<std::function<void()>> jobs;

    // Neighbouring levels in both seat orders, and equals.
    struct Pair {
        // For equal levels highWins says nothing, as "high" is then just whichever seat the order
        // names; those pairs are reported by firstSeatWins.
        int low, high;
        int highWins = 0, decided = 0, timedOut = 0;
        uint64_t totalMs = 0, longestMs = 0;
        int rounds = 0;
        int firstSeatWins = 0;
    };
    std::vector<Pair> pairs;
    for (int l = MIN_BOT_LEVEL; l < MAX_BOT_LEVEL; ++l) pairs.push_back({l, l + 1});
    for (int l = MIN_BOT_LEVEL; l <= MAX_BOT_LEVEL; ++l) pairs.push_back({l, l});
    // Indexed by the level itself, hence the extra slot.
    std::vector<LevelHands> hands(MAX_BOT_LEVEL + 1);
    // Jobs keep pointers into `pairs`, so it must not grow from here on. Seed and order are
    // captured by value because the loops are over by the time a job runs.
    for (Pair& p : pairs)
        for (int seed = 1; seed <= SEEDS; ++seed)
            for (int order = 0; order < 2; ++order)
                jobs.push_back([&, seed, order, pp = &p] {
                    const std::vector<int> levels =
                        order == 0 ? std::vector<int>{pp->low, pp->high} : std::vector<int>{pp->high, pp->low};
                    // The two orders play different seeds: seed 1 gives 2 and 3, seed 5 gives 10
                    // and 11.
                    Outcome o = Play(levels, false, static_cast<uint32_t>(seed * 2 + order), rounds);
                    // The match is played before the lock is taken, so only the adding up is
                    // serial.
                    std::scoped_lock g(lock);
                    const size_t high = order == 0 ? 1 : 0;
                    pp->highWins += o.winsBySeat[high];
                    pp->firstSeatWins += o.winsBySeat[0];
                    // Rounds nobody won are left out, and the win percentages are taken from this
                    // count.
                    pp->decided += o.winsBySeat[0] + o.winsBySeat[1];
                    pp->timedOut += o.timedOut;
                    pp->totalMs += o.totalMs;
                    pp->rounds += o.rounds;
                    pp->longestMs = std::max(pp->longestMs, o.longestMs);
                    // Stats follow the seats, so levels[i] names their owner in either order; an
                    // equal pair adds to the same level twice.
                    for (size_t i = 0; i < levels.size(); ++i)
                        hands[static_cast<size_t>(levels[i])].Add(o.stats[i]);
                });

    // The greedy player against each level.
    struct Versus {
        int level;
        int greedyWins = 0, decided = 0, rounds = 0, timedOut = 0;
    };
    std::vector<Versus> versus;
    for (int l = MIN_BOT_LEVEL; l <= MAX_BOT_LEVEL; ++l) versus.push_back({l});
    for (Versus& v : versus)
        for (int seed = 1; seed <= SEEDS; ++seed)
            jobs.push_back([&, seed, vv = &v] {
                // Seeds 51 to 55, clear of those used by the pairs and the groups.
                Outcome o = Play({vv->level}, true, static_cast<uint32_t>(seed + 50), rounds);
                std::scoped_lock g(lock);
                // With a single bot in seat 0, the greedy player's last slot is seat 1.
                vv->greedyWins += o.winsBySeat[1];
                vv->decided += o.winsBySeat[0] + o.winsBySeat[1];
                vv->rounds += o.rounds;
                vv->timedOut += o.timedOut;
            });

    // Groups of 2 to 16: every round must end.
    struct Group {
        std::string what;
        std::vector<int> levels;
        int rounds = 0, timedOut = 0;
        uint64_t longestMs = 0, totalMs = 0;
    };
    std::vector<Group> groups;
    for (int l = MIN_BOT_LEVEL; l <= MAX_BOT_LEVEL; ++l)
        for (int count : {3, 8, 16}) groups.push_back({std::to_string(count) + " x level " + std::to_string(l),
                                                      std::vector<int>(static_cast<size_t>(count), l)});
    {
        std::vector<int> mixed;
        // Three bots of each level, seated 1, 2, 3, 4, 5, 1 and so on.
        for (int i = 0; i < 15; ++i) mixed.push_back(i % 5 + 1);
        groups.push_back({"15 of levels 1 to 5", mixed});
    }
    // As with the pairs, the list is complete before pointers to its entries are taken.
    for (Group& gr : groups)
        for (int seed = 1; seed <= 2; ++seed)
            jobs.push_back([&, seed, gp = &gr] {
                Outcome o = Play(gp->levels, false, static_cast<uint32_t>(seed + 90), GROUP_ROUNDS);
                std::scoped_lock g(lock);
                gp->rounds += o.rounds;
                gp->timedOut += o.timedOut;
                gp->totalMs += o.totalMs;
                gp->longestMs = std::max(gp->longestMs, o.longestMs);
            });

    // Blocks until every job is done; the tables below read the totals only after this.
    RunAll(jobs);

    std::printf("Computer players: %d seeds x %d rounds per seat order\n\n", SEEDS, rounds);
    std::printf("%-8s %8s %14s %8s %10s %10s\n", "pair", "rounds", "higher wins", "no end", "mean s",
                "longest s");
    int firstSeat = 0, equalDecided = 0;
    for (const Pair& p : pairs) {
        // Equal pairs get no row here; they are pooled to show whether the first seat has an edge.
        if (p.low == p.high) {
            firstSeat += p.firstSeatWins;
            equalDecided += p.decided;
            continue;
        }
        // The win share is of decided rounds, while the mean length is over all rounds, timed-out
        // ones included. Each division is guarded against a zero count.
        std::printf("%d v %d    %8d %13.1f%% %8d %10.1f %10.1f\n", p.low, p.high, p.rounds,
                    p.decided ? 100.0 * p.highWins / p.decided : 0.0, p.timedOut,
                    p.rounds ? p.totalMs / 1000.0 / p.rounds : 0.0, p.longestMs / 1000.0);
    }
    std::printf("\nequal levels, first seat wins %.1f%% of %d rounds (", 
                equalDecided ? 100.0 * firstSeat / equalDecided : 0.0, equalDecided);
    // The comma test relies on the equal pairs having been added from MIN_BOT_LEVEL upwards.
    for (const Pair& p : pairs)
        if (p.low == p.high)
            std::printf("%s%d v %d: %.1f%%", p.low == MIN_BOT_LEVEL ? "" : ", ", p.low, p.high,
                        p.decided ? 100.0 * p.firstSeatWins / p.decided : 0.0);
    std::printf(")\n\ngreedy player against each level (greedy at the first table)\n");
    std::printf("%-8s %8s %14s %8s\n", "level", "rounds", "greedy wins", "no end");
    for (const Versus& v : versus)
        std::printf("%-8d %8d %13.1f%% %8d\n", v.level, v.rounds,
                    v.decided ? 100.0 * v.greedyWins / v.decided : 0.0, v.timedOut);
    std::printf("\ngroups (30 minutes of game time at most)\n");
    std::printf("%-22s %8s %8s %10s %10s\n", "group", "rounds", "no end", "mean s", "longest s");
    for (const Group& g : groups)
        std::printf("%-22s %8d %8d %10.1f %10.1f\n", g.what.c_str(), g.rounds, g.timedOut,
                    g.rounds ? g.totalMs / 1000.0 / g.rounds : 0.0, g.longestMs / 1000.0);
    std::printf("\nhands by level (from the pairs)\n");
    std::printf("%-8s %12s %16s %18s\n", "level", "keys / s", "busiest second", "quickest reaction");
    for (int l = MIN_BOT_LEVEL; l <= MAX_BOT_LEVEL; ++l) {
        const LevelHands& h = hands[static_cast<size_t>(l)];
        // Presses per millisecond of play times 1000: 1200 presses in 600000 ms print as 2.00.
        std::printf("%-8d %12.2f %16d %15u ms\n", l, h.playMs ? 1000.0 * h.presses / h.playMs : 0.0,
                    h.most, h.quickest);
    }
    // The exit code carries no verdict: timeouts show in the tables and faults on stderr.
    return 0;
}
