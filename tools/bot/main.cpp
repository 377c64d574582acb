// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-bot: computer players.
//
//   mivara-bot HOST[:PORT] [--count K] [--level N] [--name NAME]
//       K bots join the game at HOST (a player's hosted game or a dedicated server) and
//       play until it closes.
//   mivara-bot --local K --rounds R [--level N | --levels L1,L2,...] [--seed S]
//       R rounds among K bots with no network and no window, on a manual clock as fast as
//       the processor allows; each round's winner, then a summary table.
//
// Exit status 0 when all went well, 1 on any fault (a bot that could not join: no answer, a
// full game, an IPv6 address; a message no person's game would send, a round that never
// ended), 2 for bad arguments.

#include <getopt.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BotSummary.h"
#include "CBotClient.h"
#include "CLocalMatch.h"
#include "CTimerService.h"
#include "Ipv6Addresses.h"

namespace {

// Turns the command line into an Options value and hands it to one of two runners. Both build
// their bots through Configs, so names, levels and seeds follow one rule. PlayLocal drives a
// single match round by round and prints a table at the end, while PlayOnline starts one client
// per bot and polls their states until they are finished or a signal arrives. Each runner returns
// the process exit status; a bad argument ends in Usage, which supplies status 2.
constexpr int MAX_BOTS = 16;  // tables of one game
constexpr int DEFAULT_LEVEL = 3;
constexpr const char* USAGE =
    "Usage: mivara-bot HOST[:PORT] [--count K] [--level N] [--name NAME]\n"
    "  or:  mivara-bot --local K --rounds R [--level N | --levels L1,L2,...] [--seed S]\n"
    "\n"
    "Computer players for Mivara.\n"
    "  HOST[:PORT]     join the game there with K bots (default 1) and play until it closes\n"
    "  --local K       play among K bots (2 to 16) without network or window\n"
    "  --rounds R      rounds to play with --local (default 1)\n"
    "  --level N       every bot's level, 1 (beginner) to 5 (strong); default 3\n"
    "  --levels L,...  one level per bot, repeated when there are more bots than levels\n"
    "                  (in either form)\n"
    "  --name NAME     the bots' name (numbered when there are several); default a list\n"
    "  --seed S        the seed of a --local game (default 1): the same seed, the same rounds\n"
    "  --version       the version of the game\n"
    "Exit status: 0 done, 1 a fault (a bot that could not join: no answer, a full game,\n"
    "an IPv6 address), 2 bad arguments.\n";

// local stays 0 unless --local was given, and that option accepts nothing below 2, so main can
// take local > 0 as the choice of mode. levels must not be empty when it reaches Configs, which
// takes a remainder by its size.
struct Options {
    std::string address;
    int local = 0;
    int count = 1;
    int rounds = 1;
    std::vector<int> levels{DEFAULT_LEVEL};
    std::string name;
    uint32_t seed = 1;
};

// Accepts text only when the whole of it is one decimal number within low..high, and leaves out
// untouched otherwise. strtol skips leading blanks and takes a sign, so "+7" passes, while "7x"
// and an empty text fail.
bool ParseNumber(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not reset it on success, so an old error left
    // there would reject a good number.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Splits at the commas and checks each item by itself: "1,3,5" gives three levels, while "2,,4"
// fails at its empty item. After a failure levels holds just the items read so far, so the caller
// must give up rather than go on with it.
bool ParseLevels(const std::string& text, std::vector<int>& levels) {
    levels.clear();
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        long level;
        if (!ParseNumber(item, MIN_BOT_LEVEL, MAX_BOT_LEVEL, level)) return false;
        levels.push_back(static_cast<int>(level));
    }
    // An empty argument yields no item and so never fails inside the loop; it has to be refused
    // here.
    return !levels.empty();
}

// Returns the exit status too, so a caller can print the complaint and leave with one return
// statement.
int Usage(const char* problem) {
    std::fprintf(stderr, "mivara-bot: %s\n%s", problem, USAGE);
    return 2;
}

// The bots' configurations: names from the list (or NAME, numbered), levels in turn.
std::vector<BotConfig> Configs(const Options& o, int count) {
    std::vector<BotConfig> configs;
    for (int i = 0; i < count; ++i) {
        BotConfig c;
        // With levels 1,3 and five bots the levels come out as 1, 3, 1, 3, 1. A single --level is
        // the same rule with one entry.
        c.level = o.levels[static_cast<size_t>(i) % o.levels.size()];
        // A lone bot takes the given name unchanged; with three bots and the name Bob the bases
        // are Bob1, Bob2 and Bob3.
        std::string base = o.name.empty() ? BotBaseName(i)
                           : count == 1   ? o.name
                                          : o.name + std::to_string(i + 1);
        c.name = BotName(base, c.level);
        // The sum is unsigned 32-bit arithmetic, so a large seed wraps in a defined way. With seed
        // 1 the first two bots get 7920 and 112649, and the same seed gives the same values on
        // each run.
        c.seed = o.seed * 7919u + static_cast<uint32_t>(i) * 104729u + 1;
        configs.push_back(c);
    }
    return configs;
}

// One match serves the whole run, and the bots' figures are read from it after the last round. A
// round without an end does not stop the run; it is remembered and turns the exit status to 1.
int PlayLocal(const Options& o) {
    CLocalMatch match(Configs(o, o.local), o.seed);
    int draws = 0;
    uint64_t total = 0;
    bool fault = false;
    for (int r = 1; r <= o.rounds; ++r) {
        CLocalMatch::Round round = match.PlayRound();
        total += round.lengthMs;
        // Tested before the winner, so a round that ran out of time is reported as such whatever
        // its winner field holds.
        if (round.timedOut) {
            std::printf("round %d: no end after %s\n", r, FormatDuration(round.lengthMs).c_str());
            fault = true;
        } else if (round.winner < 0) {
            std::printf("round %d: nobody won (%s)\n", r, FormatDuration(round.lengthMs).c_str());
        } else {
            std::printf("round %d: %s wins after %s\n", r,
                        match.Bot(static_cast<size_t>(round.winner)).Name().c_str(),
                        FormatDuration(round.lengthMs).c_str());
        }
        // Stands outside the chain above, so a timed-out round with a negative winner is counted
        // here as well.
        if (round.winner < 0) ++draws;
        // stdout is fully buffered when it goes to a pipe or a file; the flush makes each round's
        // line appear as soon as the round is over.
        std::fflush(stdout);
    }
    std::vector<BotSummaryRow> rows;
    for (size_t i = 0; i < match.BotCount(); ++i)
        rows.push_back({match.Bot(i).Name(), match.Bot(i).Level(), match.Bot(i).Stats()});
    PrintSummary(stdout, rows, o.rounds, draws, total);
    for (const std::string& f : match.Faults()) std::fprintf(stderr, "mivara-bot: fault: %s\n", f.c_str());
    return fault || !match.Faults().empty() ? 1 : 0;
}

// Polls instead of waiting for callbacks: each pass of the loop takes a fresh look at the bots'
// states. Returns 2 for an address that cannot be used, 1 when a bot failed or found the game
// full, and 0 otherwise, also after a stop signal.
int PlayOnline(const Options& o) {
    // SIGINT and SIGTERM let the bots leave the game properly.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Must come before the timer service and the clients are made. A new thread inherits the
    // signal mask, so none started later can be hit by the default action of these signals, and
    // they stay pending for sigtimedwait below.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // Writing to a connection the other side has closed then fails with an error code instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    if (Ipv6Addresses::OnlyIpv6(o.address)) {
        std::fprintf(stderr, "mivara-bot: %s: %s\n", o.address.c_str(), Ipv6Addresses::NOT_YET);
        return 1;
    }
    // Declared before bots so that it is destroyed after them on each way out, as the clients are
    // built with a reference to it.
    CTimerService timers;
    std::vector<std::unique_ptr<CBotClient>> bots;
    for (const BotConfig& c : Configs(o, o.count)) {
        bots.push_back(std::make_unique<CBotClient>(c, timers));
        // A false here ends the run for the bots already started too; the vector destroys them on
        // return. Later trouble shows up through GetState instead.
        if (!bots.back()->Join(o.address)) {
            std::fprintf(stderr, "mivara-bot: cannot use the address '%s'\n", o.address.c_str());
            return 2;
        }
    }
    bool failed = false;
    int full = 0;
    bool joinedReported = false;
    for (;;) {
        timespec wait{0, 100 * 1000 * 1000};
        // Serves as the pause between polls as well: after 100 ms without a signal it returns -1,
        // which matches neither signal, and the pass goes on to the states.
        int signalled = sigtimedwait(&stop, nullptr, &wait);
        if (signalled == SIGINT || signalled == SIGTERM) break;
        int done = 0, playing = 0;
        // Recounted from zero on each pass, whereas failed stays true once it has been set.
        full = 0;
        for (auto& bot : bots) {
            CBotClient::State s = bot->GetState();
            if (s == CBotClient::State::Failed || s == CBotClient::State::Over ||
                s == CBotClient::State::Full)
                ++done;
            if (s == CBotClient::State::Playing) ++playing;
            if (s == CBotClient::State::Failed) failed = true;
            if (s == CBotClient::State::Full) ++full;
        }
        // Waits until no bot is still on its way in. With 5 bots, 4 playing and 1 refused for lack
        // of a table, 4 + 1 reaches 5 and the line says 4 of 5. The flag keeps it from being
        // printed again when bots finish later.
        if (!joinedReported && playing + done == static_cast<int>(bots.size())) {
            std::printf("%d of %zu bots joined %s\n", playing, bots.size(), o.address.c_str());
            std::fflush(stdout);
            if (full > 0)
                std::fprintf(stderr, "mivara-bot: the game at %s is full: no table for %d of %zu bots\n",
                             o.address.c_str(), full, bots.size());
            joinedReported = true;
        }
        // One bot still playing keeps the loop going, even when the others have failed.
        if (done == static_cast<int>(bots.size())) break;
    }
    // Has to run while the clients still exist; bots.clear() below destroys them.
    for (auto& bot : bots) {
        BotStats s = bot->Player().Stats();
        std::printf("%s: %d rounds, %d wins, %d pieces\n", bot->Player().Name().c_str(), s.rounds,
                    s.wins, s.pieces);
    }
    if (failed) std::fprintf(stderr, "mivara-bot: a bot could not join %s\n", o.address.c_str());
    bots.clear();
    return failed || full > 0 ? 1 : 0;
}

}  // namespace

// Reads the options first and judges their combinations afterwards, so the order in which they are
// typed makes no difference. The Given flags are needed because a value alone cannot tell: --count
// 1 looks the same as the default.
int main(int argc, char** argv) {
    Options o;
    bool levelGiven = false, levelsGiven = false, countGiven = false, roundsGiven = false,
         seedGiven = false;
    // The values start above the range of a character, so none can be mistaken for 'h' or for the
    // '?' that getopt_long returns on an error.
    enum { OPTION_VERSION = 256, OPTION_LOCAL, OPTION_COUNT, OPTION_ROUNDS, OPTION_LEVEL,
           OPTION_LEVELS, OPTION_NAME, OPTION_SEED };
    static const option LONG_OPTIONS[] = {{"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, OPTION_VERSION},
                                          {"local", required_argument, nullptr, OPTION_LOCAL},
                                          {"count", required_argument, nullptr, OPTION_COUNT},
                                          {"rounds", required_argument, nullptr, OPTION_ROUNDS},
                                          {"level", required_argument, nullptr, OPTION_LEVEL},
                                          {"levels", required_argument, nullptr, OPTION_LEVELS},
                                          {"name", required_argument, nullptr, OPTION_NAME},
                                          {"seed", required_argument, nullptr, OPTION_SEED},
                                          {nullptr, 0, nullptr, 0}};
    int c = 0;
    while ((c = getopt_long(argc, argv, "h", LONG_OPTIONS, nullptr)) != -1) {
        long n = 0;
        switch (c) {
        case 'h':
            std::fputs(USAGE, stdout);
            return 0;
        case OPTION_VERSION:
            std::printf("mivara-bot %s\n", MIVARA_VERSION);
            return 0;
        case OPTION_LOCAL:
            if (!ParseNumber(optarg, 2, MAX_BOTS, n))
                return Usage("--local takes a number of bots from 2 to 16");
            o.local = static_cast<int>(n);
            break;
        case OPTION_COUNT:
            if (!ParseNumber(optarg, 1, MAX_BOTS, n))
                return Usage("--count takes a number of bots from 1 to 16");
            o.count = static_cast<int>(n);
            countGiven = true;
            break;
        case OPTION_ROUNDS:
            if (!ParseNumber(optarg, 1, 1000000, n)) return Usage("--rounds takes a positive number");
            o.rounds = static_cast<int>(n);
            roundsGiven = true;
            break;
        case OPTION_LEVEL:
            if (!ParseNumber(optarg, MIN_BOT_LEVEL, MAX_BOT_LEVEL, n))
                return Usage("--level takes a level from 1 to 5");
            o.levels = {static_cast<int>(n)};
            levelGiven = true;
            break;
        case OPTION_LEVELS:
            if (!ParseLevels(optarg, o.levels))
                return Usage("--levels takes levels from 1 to 5, separated by commas");
            levelsGiven = true;
            break;
        case OPTION_NAME:
            if (*optarg == '\0') return Usage("--name takes a name");
            o.name = optarg;
            break;
        case OPTION_SEED:
            // The upper bound is the largest uint32_t, so the cast below loses nothing.
            if (!ParseNumber(optarg, 0, 4294967295L, n)) return Usage("--seed takes a number");
            o.seed = static_cast<uint32_t>(n);
            seedGiven = true;
            break;
        default:  // getopt_long has said what was wrong
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    // optind now stands at the first argument that is no option. One such argument is the host;
    // with two or more, the second is the one named in the complaint.
    if (argc - optind > 1) return Usage(("unexpected argument '" + std::string(argv[optind + 1]) + "'").c_str());
    if (optind < argc) o.address = argv[optind];
    if (levelGiven && levelsGiven) return Usage("--level and --levels do not go together");
    if (o.local > 0) {
        if (!o.address.empty() || countGiven) return Usage("--local plays without a host");
        return PlayLocal(o);
    }
    if (o.address.empty()) return Usage("a host to join, or --local K");
    if (roundsGiven || seedGiven) return Usage("--rounds and --seed go with --local");
    return PlayOnline(o);
}
