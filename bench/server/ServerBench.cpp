// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-server with its rooms full of computer players, all on 127.0.0.1. The bots are
// mivara-bot processes (a real engine each, joined over ENet as a person's game is), so what
// the server process uses is the server alone. For each load: the server's share of one
// core while the rounds run, its resident memory, and in the first room two probe players of
// our own: one casts at the other's table every CAST_SPACING, the other notes each arrival;
// the trip from the caster's send to the target's receipt (median, 99th percentile) and how
// many casts never came. Bots that saw anything a person's game would not exit non-zero.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CGameEngine.h"
#include "CTimerService.h"
#include "CTransportClient.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TABLES = 16;
constexpr int CASTS = 300;
constexpr auto CAST_SPACING = std::chrono::milliseconds(50);  // 20 a second, under the limit
constexpr auto WARM_UP = std::chrono::seconds(3);
// A mirror, which never ends a round; casts arrive in order, so the n-th one received is the
// n-th one sent.
constexpr int32_t CAST_SPELL = 10;

// A program started by the bench, its standard error read line by line on a thread.
class CProcess {
public:
    explicit CProcess(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        reader = std::thread([this, fd = fds[0]] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(fd, buffer, sizeof buffer)) > 0) {
                std::scoped_lock guard(mutex);
                text.append(buffer, static_cast<size_t>(n));
            }
            close(fd);
        });
    }
    ~CProcess() {
        if (pid > 0) Stop(SIGKILL);
        if (reader.joinable()) reader.join();
    }
    int Stop(int signalNumber) {
        if (pid <= 0) return -1;
        kill(pid, signalNumber);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Text() {
        std::scoped_lock guard(mutex);
        return text;
    }
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
    std::thread reader;
    std::mutex mutex;
    std::string text;
};

// The user and system time (s) and resident memory (KB) of a process.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::stol(line.substr(6));
    return 0;
}

template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

using CNullScreen = CSilentEvents;  // the shared do-nothing sink

struct CastLog {
    std::vector<Clock::time_point> sent = std::vector<Clock::time_point>(CASTS);
    std::vector<Clock::time_point> received = std::vector<Clock::time_point>(CASTS);
    std::atomic<int> receipts{0};
    std::atomic<int32_t> caster{0};  // the caster's player id
};

// A probe: a real engine that joins like any player; the target notes our casts' arrival
// before its engine sees them.
class CProbe : public ISessionHandler {
public:
    CProbe(const std::string& name, CastLog& log)
        : name(name), random(7), engine(timers, random, screen, sound, nullptr), log(log),
          client(*this) {}
    ~CProbe() override { client.Close(); }
    bool Join(const std::string& address) {
        engine.SetNetworkSession(&client, name, [this] { client.Close(); });
        return client.Connect(address, name, [](ConnectResult) {});
    }
    void OnSessionMessage(const uint8_t* data, size_t size) override {
        const auto now = Clock::now();
        GameMessage m;
        if (ValidMessageType(data, size) == MessageType::GAME && ParseGame(data, size, m) &&
            m.kind == GameMessageKind::CAST && m.a == CAST_SPELL && m.b == engine.OwnTable() + 1 &&
            m.sender == log.caster) {
            const int n = log.receipts++;
            if (n < CASTS) log.received[static_cast<size_t>(n)] = now;
        }
        engine.OnSessionMessage(data, size);
    }
    void OnConnectionLost() override { engine.OnConnectionLost(); }
    void Cast(int n, int32_t table) {
        log.sent[n] = Clock::now();
        const GameBytes bytes =
            BuildGame(GameMessage{0, GameMessageKind::CAST, CAST_SPELL, table + 1, 0, 0, 0});
        client.SendToServer(bytes.data(), bytes.size(), SendPriority::High);
    }

    const std::string name;
    CTimerService timers;
    CRandom random;
    CNullScreen screen;
    CSilentSound sound;
    CGameEngine engine;

private:
    CastLog& log;

public:
    CTransportClient client;
};

struct Result {
    int rooms = 0, players = 0;
    double cpuPercent = 0;
    long rssKb = 0;
    double medianUs = 0, p99Us = 0;
    int lost = 0;
    int badBots = 0;
    bool ok = false;
};

Result Run(int rooms, int players, std::chrono::seconds window) {
    Result r;
    r.rooms = rooms;
    r.players = players;
    CProcess server({MIVARA_SERVER, "--rooms", std::to_string(rooms), "--tables",
                     std::to_string(TABLES), "--port", "0", "--private", "--no-console",
                     "--countdown", "6", "--pause", "2", "--name", "Bench"});
    std::vector<int> ports;
    const std::regex portLine("open on UDP port ([0-9]+)");
    if (!WaitUntil([&] {
            ports.clear();
            const std::string text = server.Text();
            for (auto it = std::sregex_iterator(text.begin(), text.end(), portLine);
                 it != std::sregex_iterator(); ++it)
                ports.push_back(std::stoi((*it)[1]));
            return static_cast<int>(ports.size()) == rooms;
        }, std::chrono::seconds(30))) {
        std::printf("server: the rooms did not open\n%s", server.Text().c_str());
        return r;
    }

    CastLog log;
    CProbe caster("Caster", log), target("Target", log);
    std::vector<std::unique_ptr<CProcess>> bots;
    for (int i = 0; i < rooms; ++i) {
        const std::string address = "127.0.0.1:" + std::to_string(ports[static_cast<size_t>(i)]);
        const int count = i == 0 ? players - 2 : players;
        if (i == 0 && (!caster.Join(address) || !target.Join(address))) return r;
        if (count > 0)
            bots.push_back(std::make_unique<CProcess>(std::vector<std::string>{
                MIVARA_BOT, address, "--count", std::to_string(count), "--level", "3"}));
    }
    // Every room has started its first round with everyone seated.
    const std::string started = "round 1 starts with " + std::to_string(players) + " players";
    if (!WaitUntil([&] {
            const std::string text = server.Text();
            int n = 0;
            for (size_t at = 0; (at = text.find(started, at)) != std::string::npos; ++at) ++n;
            return n == rooms;
        }, std::chrono::seconds(60))) {
        std::printf("server: not every room started full\n%s", server.Text().c_str());
        return r;
    }
    std::this_thread::sleep_for(WARM_UP);
    const int32_t targetTable = target.engine.OwnTable();
    log.caster = caster.client.PlayerId();

    const double cpu0 = CpuSeconds(server.Pid());
    const auto t0 = Clock::now();
    std::thread casts([&] {
        for (int n = 0; n < CASTS; ++n) {
            caster.Cast(n, targetTable);
            std::this_thread::sleep_for(CAST_SPACING);
        }
    });
    std::this_thread::sleep_for(window);
    casts.join();
    const double cpu1 = CpuSeconds(server.Pid());
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.rssKb = ResidentKb(server.Pid());
    WaitUntil([&] { return log.receipts.load() == CASTS; }, std::chrono::seconds(5));

    r.cpuPercent = 100.0 * (cpu1 - cpu0) / wall;
    std::vector<double> trips;
    for (int n = 0; n < CASTS; ++n) {
        if (log.received[static_cast<size_t>(n)] == Clock::time_point{}) {
            ++r.lost;
            continue;
        }
        trips.push_back(std::chrono::duration<double, std::micro>(log.received[static_cast<size_t>(n)] -
                                                                  log.sent[static_cast<size_t>(n)])
                            .count());
    }
    std::sort(trips.begin(), trips.end());
    if (!trips.empty()) {
        r.medianUs = trips[trips.size() / 2];
        r.p99Us = trips[std::min(trips.size() - 1, trips.size() * 99 / 100)];
    }
    // The server tells everybody the game is over; every bot ends by itself, content.
    caster.client.Close();
    target.client.Close();
    if (server.Stop(SIGTERM) != 0) r.badBots += 1000;
    for (auto& b : bots) {
        int status = -1;
        for (int i = 0; i < 100 && status < 0; ++i) {
            int s = 0;
            if (waitpid(b->Pid(), &s, WNOHANG) == b->Pid()) status = WIFEXITED(s) ? WEXITSTATUS(s) : 99;
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (status != 0) ++r.badBots;
        if (status >= 0) b->Stop(0);  // already reaped: nothing to kill
    }
    r.ok = true;
    return r;
}

}  // namespace

int main() {
    std::printf("mivara-server under load (bots in their own processes, %d tables a room)\n", TABLES);
    std::printf("%6s %8s %10s %8s %14s %12s %9s %6s\n", "rooms", "players", "cpu %core",
                "rss MB", "KB/extra room", "cast median", "p99", "lost");
    struct Load {
        int rooms, players;
        int seconds;
    } loads[] = {{1, 16, 10}, {8, 16, 10}, {16, 16, 10}, {32, 4, 10}, {32, 8, 10}, {32, 16, 15}};
    bool fine = true;
    long oneRoomKb = 0;
    for (const Load& l : loads) {
        Result r = Run(l.rooms, l.players, std::chrono::seconds(l.seconds));
        if (!r.ok) {
            fine = false;
            continue;
        }
        // What a room adds: against the one-room run of the same players per room.
        if (r.rooms == 1) oneRoomKb = r.rssKb;
        const std::string perRoom =
            r.rooms > 1 && oneRoomKb > 0 ? std::to_string((r.rssKb - oneRoomKb) / (r.rooms - 1)) : "-";
        std::printf("%6d %8d %10.1f %8.1f %14s %9.3f ms %6.3f ms %4d%s\n", r.rooms,
                    r.rooms * r.players, r.cpuPercent, r.rssKb / 1024.0, perRoom.c_str(),
                    r.medianUs / 1000.0, r.p99Us / 1000.0, r.lost,
                    r.badBots ? "  (a bot or the server did not end cleanly)" : "");
        std::fflush(stdout);
        fine = fine && r.lost == 0 && r.badBots == 0;
    }
    return fine ? 0 : 1;
}
