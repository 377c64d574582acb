// SPDX-License-Identifier: GPL-3.0-or-later
// A full table of sixteen engines on 127.0.0.1, each sending its snapshot every 1.5 s:
// how long a cast at a table number takes from the caster's send to the target's receipt
// (median, 99th percentile), and how much of a core the server's thread uses meanwhile.
// Beside it, in the same run, a bare ENet ping-pong between two hosts: half its round trip
// is what one hop costs without any of the game's machinery.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CTimerService.h"
#include "CTransportClient.h"
#include "CTransportServer.h"
#include "EnetPingPong.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int PLAYERS = 16;
constexpr int CASTS = 400;
constexpr auto CAST_SPACING = std::chrono::milliseconds(25);
// Long enough for every player to send four snapshots.
constexpr auto QUIET_PHASE = std::chrono::seconds(6);
constexpr int PINGS = 2000;
// Casts carry this plus their number as the spell kind: no engine applies such a kind,
// the server relays it all the same.
constexpr int32_t CAST_TAG = 1000;

struct Percentiles {
    double median = 0;
    double p99 = 0;
};

Percentiles Summarise(std::vector<double> us) {
    Percentiles p;
    if (us.empty()) return p;
    std::sort(us.begin(), us.end());
    p.median = us[us.size() / 2];
    p.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return p;
}

// ---- the game ------------------------------------------------------------------------------

// Every cast's send and receipt time, shared by all players.
struct CastLog {
    std::array<Clock::time_point, CASTS> sent{};
    std::array<Clock::time_point, CASTS> atServer{};
    std::array<Clock::time_point, CASTS> received{};
    std::atomic<int> receipts{0};
    std::atomic<int> snapshots{0};  // seen by player 0
};

using CNullScreen = CSilentEvents;  // the shared do-nothing sink

// Notes the time a cast meant for our table arrives, before the engine sees it.
class CCastClock : public ISessionHandler {
public:
    CCastClock(CGameEngine& engine, CastLog& log, bool countSnapshots)
        : engine(engine), log(log), countSnapshots(countSnapshots) {}
    void OnSessionMessage(const uint8_t* data, size_t size) override {
        const auto now = Clock::now();
        const MessageType type = ValidMessageType(data, size);
        GameMessage m;
        if (type == MessageType::GAME && ParseGame(data, size, m) &&
            m.kind == GameMessageKind::CAST && m.a >= CAST_TAG && m.a < CAST_TAG + CASTS &&
            m.b == table + 1) {
            log.received[m.a - CAST_TAG] = now;
            ++log.receipts;
        }
        if (type == MessageType::SNAPSHOT && countSnapshots)
            ++log.snapshots;
        engine.OnSessionMessage(data, size);
    }
    void OnConnectionLost() override { engine.OnConnectionLost(); }
    std::atomic<int> table{-1};

private:
    CGameEngine& engine;
    CastLog& log;
    const bool countSnapshots;
};

struct Player {
    Player(int index, CastLog& log)
        : random(static_cast<uint32_t>(index + 1)),
          engine(timers, random, screen, sound, nullptr),
          clock(engine, log, index == 0),
          client(clock) {}
    ~Player() { client.Close(); }
    CTimerService timers;
    CRandom random;
    CNullScreen screen;
    CSilentSound sound;
    CGameEngine engine;
    CCastClock clock;
    CTransportClient client;
};

// The cast's number when the message is one of ours, else -1.
int CastNumber(const uint8_t* data, size_t size) {
    GameMessage m;
    if (ValidMessageType(data, size) != MessageType::GAME || !ParseGame(data, size, m) ||
        m.kind != GameMessageKind::CAST || m.a < CAST_TAG || m.a >= CAST_TAG + CASTS)
        return -1;
    return m.a - CAST_TAG;
}

// Passes everything to the server, remembers which thread the transport calls it on and
// notes when each cast reaches the server.
class CThreadMeter : public IServerHandler {
public:
    CThreadMeter(IServerHandler& inner, CastLog& log) : inner(inner), log(log) {}
    void OnPlayerArrived(int32_t id, const std::string& name) override {
        Note();
        inner.OnPlayerArrived(id, name);
    }
    void OnPlayerLeft(int32_t id) override {
        Note();
        inner.OnPlayerLeft(id);
    }
    void OnReceive(int32_t id, const uint8_t* data, size_t size) override {
        Note();
        const int cast = CastNumber(data, size);
        if (cast >= 0) log.atServer[cast] = Clock::now();
        inner.OnReceive(id, data, size);
    }
    std::atomic<long> tid{0};

private:
    void Note() {
        if (tid == 0) tid = static_cast<long>(syscall(SYS_gettid));
    }
    IServerHandler& inner;
    CastLog& log;
};

// User plus system time of one of our threads, in seconds.
double ThreadCpuSeconds(long tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {  // field 3 is the state
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool RunGame() {
    CRandom random(77);
    CGameServer server(random);
    CastLog log;
    CThreadMeter meter(server, log);
    // The casts carry tags, not spells the server dealt: it relays them as the hosts of
    // older versions did (EarnedCastsOnly=0).
    ServerLimits limits;
    limits.earnedCastsOnly = false;
    server.SetLimits(limits);
    std::string address;
    server.SetTransportFactory([&](IServerHandler&, const std::string& name,
                                   int32_t port) -> std::unique_ptr<IServerTransport> {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(meter, name, port);
        if (t) address = t->LocalAddress();
        return t;
    });
    if (server.HostGame("Bench", false, ANY_FREE_PORT, PLAYERS, nullptr) != 0) {
        std::printf("netplay: cannot host\n");
        return false;
    }

    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < PLAYERS; ++i) {
        auto p = std::make_unique<Player>(i, log);
        const std::string name = "P" + std::to_string(i);
        p->engine.SetNetworkSession(&p->client, name);
        std::promise<ConnectResult> done;
        p->client.Connect(address, name, [&](ConnectResult r) { done.set_value(r); });
        if (done.get_future().get() != ConnectResult::Connected) {
            std::printf("netplay: player %d could not join\n", i);
            return false;
        }
        players.push_back(std::move(p));
    }
    if (!WaitUntil([&] {
            for (auto& p : players)
                if (p->engine.OwnTable() < 0) return false;
            return true;
        })) {
        std::printf("netplay: not everybody got a table\n");
        return false;
    }
    for (auto& p : players) p->clock.table = p->engine.OwnTable();

    server.StartRound();
    if (!WaitUntil([&] {
            for (auto& p : players)
                if (!p->engine.PieceActive()) return false;
            return true;
        })) {
        std::printf("netplay: the round did not start everywhere\n");
        return false;
    }
    // The pieces hold still so that no table fills up; the snapshots go on every 1.5 s.
    for (auto& p : players) p->engine.Pause();

    // The server's steady load first: sixteen players' snapshots, nothing else.
    const double quietCpuStart = ThreadCpuSeconds(meter.tid);
    const auto quietStart = Clock::now();
    std::this_thread::sleep_for(QUIET_PHASE);
    const double quietWall = std::chrono::duration<double>(Clock::now() - quietStart).count();
    const double quietCpu = ThreadCpuSeconds(meter.tid) - quietCpuStart;

    const double cpuStart = ThreadCpuSeconds(meter.tid);
    const int snapshotsStart = log.snapshots;
    const auto wallStart = Clock::now();
    for (int i = 0; i < CASTS; ++i) {
        Player& caster = *players[i % PLAYERS];
        const int target = players[(i + 1) % PLAYERS]->engine.OwnTable();
        const GameBytes cast =
            BuildGame(GameMessage{0, GameMessageKind::CAST, CAST_TAG + i, target + 1, 0, 0, 0});
        log.sent[i] = Clock::now();
        caster.client.SendToServer(cast.data(), cast.size(), SendPriority::High);
        std::this_thread::sleep_for(CAST_SPACING);
    }
    WaitUntil([&] { return log.receipts == CASTS; }, std::chrono::seconds(10));
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double cpu = ThreadCpuSeconds(meter.tid) - cpuStart;

    std::vector<double> us, toServer, fromServer;
    for (int i = 0; i < CASTS; ++i) {
        if (log.received[i] <= log.sent[i]) continue;
        const auto Us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
        us.push_back(Us(log.received[i] - log.sent[i]));
        if (log.atServer[i] > log.sent[i] && log.received[i] > log.atServer[i]) {
            toServer.push_back(Us(log.atServer[i] - log.sent[i]));
            fromServer.push_back(Us(log.received[i] - log.atServer[i]));
        }
    }
    const Percentiles cast = Summarise(us);
    std::printf("netplay: %d players, %d casts (%zu arrived) over %.1f s, %d snapshots shown at one player\n",
                PLAYERS, CASTS, us.size(), wall, log.snapshots - snapshotsStart);
    std::printf("netplay: cast send -> target receipt: median %.0f us, p99 %.0f us\n", cast.median, cast.p99);
    // The two legs, to tell the caster's side from the server's relay to sixteen players.
    const Percentiles in = Summarise(toServer), out = Summarise(fromServer);
    std::printf("netplay:   send -> server %.0f us (p99 %.0f), server -> target %.0f us (p99 %.0f)\n",
                in.median, in.p99, out.median, out.p99);
    std::printf("netplay: server thread CPU, snapshots only: %.3f s in %.1f s = %.2f %% of a core "
                "(goal < 1 %%)\n", quietCpu, quietWall, 100.0 * quietCpu / quietWall);
    std::printf("netplay: server thread CPU with a cast every %lld ms on top: %.3f s in %.1f s = "
                "%.2f %% of a core\n", static_cast<long long>(CAST_SPACING.count()), cpu, wall,
                100.0 * cpu / wall);

    for (auto& p : players) p->client.Close();
    server.SetCloseWait(nullptr);
    server.CloseGame();
    return true;
}

// ---- bare ENet -------------------------------------------------------------------------------

// `pings` round trips, `gap` apart: back to back, or spaced like the casts, where each
// packet finds the other side asleep (waking a thread from idle costs more than the hop).
bool RunPingPong(Percentiles& rtt, int pings, std::chrono::microseconds gap) {
    CEnetPingPong pingPong;
    std::vector<double> us;
    for (int i = 0; pingPong.Connected() && i < pings; ++i) {
        const double one = pingPong.RoundTripUs(GAME_SIZE);
        if (one < 0) return false;
        us.push_back(one);
        if (gap.count() > 0) std::this_thread::sleep_for(gap);
    }
    rtt = Summarise(us);
    return !us.empty();
}

}  // namespace

int main() {
    Percentiles rtt, spaced;
    if (!RunPingPong(rtt, PINGS, std::chrono::microseconds(0)) ||
        !RunPingPong(spaced, PINGS / 10, CAST_SPACING)) {
        std::printf("enet ping-pong: failed\n");
        return 1;
    }
    std::printf("enet ping-pong: round trip median %.0f us, p99 %.0f us; half the median %.0f us\n",
                rtt.median, rtt.p99, rtt.median / 2);
    std::printf("enet ping-pong, one every %lld ms like the casts: round trip median %.0f us, "
                "p99 %.0f us\n", static_cast<long long>(CAST_SPACING.count()), spaced.median, spaced.p99);
    return RunGame() ? 0 : 1;
}
