// SPDX-License-Identifier: GPL-3.0-or-later
// Round-trip times on 127.0.0.1. Each iteration sends one 32-byte game message and waits
// for its echo; the counters give the median and the 99th percentile in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "CTransportClient.h"
#include "CTransportServer.h"
#include "EnetPingPong.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sorts the caller's samples in place and picks by index: with 2000 of them the median is element
// 1000 and the 99th percentile element 1980. With no samples it adds no counters, so the indexing
// below always has an element to read.
void ReportRoundTrips(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Two bare ENet hosts: the benchmark thread drives the client, an echo thread the server.
void BM_EnetPingPong(benchmark::State& state) {
    CEnetPingPong pingPong;
    if (!pingPong.Connected()) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const double rtt = pingPong.RoundTripUs(GAME_SIZE);
        // A negative time marks a failed round trip; it ends the run before it can enter the
        // samples.
        if (rtt < 0) {
            state.SkipWithError("no echo");
            return;
        }
        us.push_back(rtt);
    }
    ReportRoundTrips(state, us);
}
BENCHMARK(BM_EnetPingPong)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same through CTransportServer and CTransportClient: both service threads, their
// locks, hand-offs and wake-ups included.
class EchoServer : public IServerHandler {
public:
    void OnPlayerArrived(int32_t, const std::string&) override {}
    void OnPlayerLeft(int32_t) override {}
    void OnReceive(int32_t id, const uint8_t* data, size_t size) override {
        if (transport) transport->SendTo(id, data, size, SendPriority::High);
    }
    IServerTransport* transport = nullptr;
};

// Turns the client's message callback into something the benchmark thread can block on. The count
// only grows and is guarded by the mutex, so callers wait for a running total, not for "the next
// message".
class Waiter : public ISessionHandler {
public:
    void OnSessionMessage(const uint8_t*, size_t) override {
        std::scoped_lock l(mutex);
        ++received;
        cv.notify_one();
    }
    void WaitFor(uint64_t n) {
        std::unique_lock l(mutex);
        // The predicate is tested before sleeping, so an echo that arrives before the wait begins
        // is not missed.
        cv.wait(l, [&] { return received >= n; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t received = 0;
};

void BM_TransportRoundTrip(benchmark::State& state) {
    EchoServer echo;
    CTransportServer server(echo);
    // Server and handler refer to each other, so this pointer can be set only once the server
    // exists; it is set before hosting starts, because OnReceive drops messages while it is null.
    echo.transport = &server;
    server.Host(ANY_FREE_PORT, "bench");
    Waiter waiter;
    CTransportClient client(waiter);
    std::promise<ConnectResult> done;
    client.Connect(server.LocalAddress(), "bench", [&](ConnectResult r) { done.set_value(r); });
    // Blocks until the connect callback has delivered its result, which keeps connection time out
    // of the samples.
    if (done.get_future().get() != ConnectResult::Connected) {
        state.SkipWithError("no connection");
        return;
    }
    const GameBytes message = BuildGame(GameMessage{0, GameMessageKind::REQUEST_PIECE});
    std::vector<double> us;
    uint64_t sent = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        client.SendToServer(message.data(), message.size(), SendPriority::High);
        // One message is in flight at a time: the third iteration sends, then waits until three
        // echoes in total have arrived.
        waiter.WaitFor(++sent);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ReportRoundTrips(state, us);
    echo.transport = nullptr;
}
BENCHMARK(BM_TransportRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
