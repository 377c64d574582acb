// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: fifteen computer players (one mivara-bot process) and one scripted player in one
// hosted game over ENet on loopback, round after round, for a while of real time. Reports
// the bots' share of one core, their resident memory at the start and the end, and the
// rounds played; a bot process that dies, fails to join or exits with a fault is a fault.
//
//   bench_bot_soak [--seconds N] [--levels L1,L2,...]
//
// N defaults to $BOT_SOAK_SECONDS or 30; the levels to 1,2,3,4,5 in turn (strong bots
// alone would play one round for the whole soak).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CTimerService.h"
#include "CTransportClient.h"
#include "CTransportServer.h"
#include "GameEvents.h"

// Handed to posix_spawn as the child's environment, so the bots' process inherits everything set
// for this one.
extern char** environ;

namespace {

constexpr int BOTS = 15;
// With the default 30 seconds the first sample is due 3 seconds in, so joining and start-up costs
// stay out of the figures.
constexpr double WARM_UP_SHARE = 0.1;      // memory and time are counted after this share
constexpr uint32_t SCRIPT_PRESS_MS = 150;  // the scripted player's key rhythm
constexpr int BETWEEN_ROUNDS_MS = 2000;
// Strong bots can hold out for a long time: the host starts a new round after this, as an
// impatient host does, so that the soak sees many round starts.
constexpr double LONGEST_ROUND_S = 120;
constexpr double CPU_GOAL = 15.0;          // per cent of one core, all bots together
constexpr double MEMORY_GOAL_KB = 5 * 1024.0;

// The processor time is a running total since the process began, so only the difference of two
// samples means anything; the memory is the value at that moment.
struct ProcessSample {
    double cpuSeconds = 0;
    long rssKb = 0;
};

// Reads both figures from /proc, which still works for a child that has ended but has not been
// waited for. A status file without a VmRSS line leaves the memory at 0.
ProcessSample Sample(pid_t pid) {
    ProcessSample s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name (which may hold spaces) in brackets.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The text after the bracket begins with field 3, the process state, so counting starts at 3
    // to keep the numbering of proc's stat; 14 and 15 are user and system time.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // Both times are in clock ticks: at 100 ticks a second, 200 + 50 ticks give 2.5 seconds.
    s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) s.rssKb = std::atol(line.c_str() + 6);
    return s;
}

// The scripted player presses keys blindly and never reacts to the game, so everything the engine
// reports is dropped.
struct QuietSink : IEventSink {
    void RaiseEvent(const GameEventRecord&) override {}
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// Hosts the game, seats the scripted player, spawns the bots and waits for full seats, then polls
// rounds until the time is up. A fault skips the rounds but still goes through the shutdown and
// the report.
int main(int argc, char** argv) {
    double seconds = std::getenv("BOT_SOAK_SECONDS") ? std::atof(std::getenv("BOT_SOAK_SECONDS")) : 30;
    std::string levels = "1,2,3,4,5";
    // Options are read in pairs, so a last one without a value is ignored, as is an unknown one
    // with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (option == "--levels") levels = argv[i + 1];
    }
    // atof gives 0 for text that is no number, so that too ends up as 30.
    if (seconds <= 0) seconds = 30;

    CRandom serverRandom(1);
    CGameServer server(serverRandom);
    uint16_t port = 0;
    // The port is only known once the transport is open; the factory copies it out so that the
    // address below can be built from it.
    server.SetTransportFactory([&port](IServerHandler& h, const std::string& name, int32_t) {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(h, name, ANY_FREE_PORT);
        if (t) port = t->Port();
        return std::unique_ptr<IServerTransport>(std::move(t));
    });
    if (server.HostGame("Soak", false, ANY_FREE_PORT, 16, nullptr) < 0) {
        std::fprintf(stderr, "soak: cannot host\n");
        return 1;
    }
    const std::string address = "127.0.0.1:" + std::to_string(port);

    // The scripted player: a real engine over ENet, pressing keys at random.
    CTimerService timers;
    CRandom scriptRandom(2), keys(3);
    QuietSink sink;
    CSilentSound sound;
    CGameEngine engine(timers, scriptRandom, sink, sound, nullptr);
    CTransportClient client(engine);
    engine.SetNetworkSession(&client, "Script", [&client] { client.Close(); });
    client.Connect(address, "Script", [](ConnectResult) {});
    timers.Start(SCRIPT_PRESS_MS, 10, true,
                 [&](TimerId, intptr_t) {
                     // RIGHT and LEFT stand in the table twice, so sideways moves come up more
                     // often than a turn or a drop.
                     static const PlayerAction actions[] = {
                         PlayerAction::RIGHT, PlayerAction::LEFT,  PlayerAction::ROTATE,
                         PlayerAction::RIGHT, PlayerAction::LEFT, PlayerAction::FAST_DROP};
                     PlayerAction a = actions[keys.RandRange(0, 6)];
                     // The drop key takes a second value, 0 to press it and 1 to let go; drawing
                     // it at random leaves the key down over several beats at times.
                     if (a == PlayerAction::FAST_DROP) engine.KeyAction(a, keys.RandRange(0, 2));
                     else engine.KeyAction(a);
                     int32_t defensive = engine.IsTopSpellDefensive();
                     if (defensive >= 0) engine.KeyAction(PlayerAction::CAST, TARGET_AUTO, defensive);
                 },
                 0);

    std::string bin = MIVARA_BOT_BIN, count = std::to_string(BOTS);
    char* args[] = {bin.data(), const_cast<char*>(address.c_str()), const_cast<char*>("--count"),
                    count.data(), const_cast<char*>("--levels"), levels.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The bots' standard output is thrown away to keep it out of the report; their error output
    // still shows.
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t bots = 0;
    if (posix_spawn(&bots, bin.c_str(), &files, nullptr, args, environ) != 0) {
        std::fprintf(stderr, "soak: cannot start %s\n", bin.c_str());
        return 1;
    }
    // The 16 seats are the 15 bots plus the scripted player, and one empty seat is enough for
    // false.
    auto seated = [&] {
        for (int t = 0; t < 16; ++t)
            if (server.SeatAt(t) == 0) return false;
        return true;
    };
    const auto joinStart = std::chrono::steady_clock::now();
    while (!seated() && Seconds(joinStart) < 20) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bool fault = !seated();
    if (fault) std::fprintf(stderr, "soak: only some players sat down\n");

    // A round is over with one player standing or none, so a draw ends it too.
    auto roundOver = [&] {
        int standing = 0;
        for (int t = 0; t < 16; ++t) standing += server.SeatAt(t) != 0 && !server.IsOut(t);
        return standing < 2;
    };
    const auto start = std::chrono::steady_clock::now();
    auto warmStart = start;
    ProcessSample warm{}, last{};
    bool warmed = false;
    int rounds = 0, restarted = 0;
    server.StartRound();
    auto roundStart = std::chrono::steady_clock::now();
    double longest = 0;
    while (!fault && Seconds(start) < seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        // With WNOHANG the call returns 0 while the process runs. Once it returns the pid, the
        // child is reaped and the number may be reused, so bots is cleared to keep the later code
        // from sampling or killing it. The exit status then stays -1.
        if (waitpid(bots, &status, WNOHANG) == bots) {
            std::fprintf(stderr, "soak: the bots' process ended during the game\n");
            fault = true;
            bots = 0;
            break;
        }
        if (!warmed && Seconds(start) >= seconds * WARM_UP_SHARE) {
            warm = Sample(bots);
            warmStart = std::chrono::steady_clock::now();
            warmed = true;
        }
        // A round that has already ended is left to the next check, so it counts as finished
        // however long it took. One cut off here adds to neither rounds nor longest.
        if (!roundOver() && Seconds(roundStart) > LONGEST_ROUND_S) {
            ++restarted;
            server.StartRound();
            roundStart = std::chrono::steady_clock::now();
        }
        if (roundOver()) {
            ++rounds;
            // Taken before the pause, so the 2 seconds between rounds are not part of the length.
            longest = std::max(longest, Seconds(roundStart));
            std::this_thread::sleep_for(std::chrono::milliseconds(BETWEEN_ROUNDS_MS));
            server.StartRound();
            roundStart = std::chrono::steady_clock::now();
        }
    }
    // The clock and the last sample are read before the game closes, which keeps the bots'
    // shutdown out of the figures.
    double counted = Seconds(warmStart);
    if (bots) last = Sample(bots);
    server.CloseGame();
    int exitStatus = -1;
    if (bots) {
        // Closing the game is the bots' cue to leave; they get 150 checks 100 ms apart, about 15
        // seconds.
        for (int i = 0; i < 150; ++i) {
            int status = 0;
            if (waitpid(bots, &status, WNOHANG) == bots) {
                // A death by signal is reported as shells do it: signal 9 gives 137.
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (exitStatus < 0) {
            // After the kill a blocking wait is needed to reap the child. The status stays -1, so
            // this counts as a fault.
            kill(bots, SIGKILL);
            waitpid(bots, nullptr, 0);
            std::fprintf(stderr, "soak: the bots did not leave when the game closed\n");
        }
    }
    engine.CloseSession();
    // Only faults decide the program's exit code; a missed processor or memory goal is printed but
    // does not fail the run.
    fault = fault || exitStatus != 0;

    // For example, 2.7 seconds of processor time over 27 counted seconds is 10 per cent. Several
    // busy threads could take it past 100.
    const double cpu = counted > 0 ? 100.0 * (last.cpuSeconds - warm.cpuSeconds) / counted : 0;
    // Negative when the bots gave memory back, which meets the goal.
    const long growth = last.rssKb - warm.rssKb;
    std::printf("bot soak: %d bots of levels %s and a scripted player, %.0f s of real time\n",
                BOTS, levels.c_str(), Seconds(start));
    std::printf("  rounds finished: %d (longest %.0f s), started again after %.0f s: %d\n", rounds,
                longest, LONGEST_ROUND_S, restarted);
    std::printf("  bots' processor time: %.2f %% of one core (goal under %.0f %%): %s\n", cpu,
                CPU_GOAL, cpu < CPU_GOAL ? "met" : "MISSED");
    std::printf("  bots' resident memory: %ld kB after warm-up, %ld kB at the end, growth %ld kB "
                "(goal under %.0f kB): %s\n",
                warm.rssKb, last.rssKb, growth, MEMORY_GOAL_KB, growth < MEMORY_GOAL_KB ? "met" : "MISSED");
    std::printf("  bots' exit status: %d; %s\n", exitStatus, fault ? "FAULT" : "no fault");
    return fault ? 1 : 0;
}
