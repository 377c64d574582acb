// SPDX-License-Identifier: GPL-3.0-or-later
// Finding hosted games: the datagrams, a search at an address on loopback, and a search of
// the local network between two network namespaces joined by a veth pair (root only).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CHostDiscovery.h"
#include "CSourceBudgets.h"
#include "CTransportClient.h"
#include "CTransportServer.h"

namespace {

using namespace std::chrono_literals;

struct NullServer : IServerHandler {
    void OnPlayerArrived(int32_t, const std::string&) override {}
    void OnPlayerLeft(int32_t) override {}
    void OnReceive(int32_t, const uint8_t*, size_t) override {}
};
struct NullClient : ISessionHandler {
    void OnSessionMessage(const uint8_t*, size_t) override {}
};

// Gathers search answers and lets the test thread wait for them; the mutex guards the list because
// the callback may run on another thread. The callback holds a plain pointer to this object, so a
// log must outlive the search it is given to.
class AnswerLog {
public:
    ISessionSearch::AnswerCallback Callback() {
        return [this](const HostAnswer& a) {
            {
                std::scoped_lock lock(mutex);
                answers.push_back(a);
            }
            changed.notify_all();
        };
    }
    // The first answer that satisfies `pred`, waiting up to `timeout`.
    bool WaitFor(std::function<bool(const HostAnswer&)> pred, HostAnswer& out,
                 std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex);
        // The condition looks through the whole list before sleeping and at each wake, so an
        // answer that came before the call counts too. `pred` runs with the mutex held and must
        // not call back into this log.
        return changed.wait_for(lock, timeout, [&] {
            for (const auto& a : answers)
                if (pred(a)) return out = a, true;
            return false;
        });
    }
    bool WaitForCount(size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return answers.size() >= n; });
    }
    size_t Count() {
        std::scoped_lock lock(mutex);
        return answers.size();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<HostAnswer> answers;
};

TEST(DiscoveryAddressTest, TypedAddressesSplitIntoHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    const Case cases[] = {
        {"10.0.0.5:2400", true, "10.0.0.5", 2400},
        {"10.0.0.5", true, "10.0.0.5", DEFAULT_GAME_PORT},
        {"10.0.0.5:", true, "10.0.0.5", DEFAULT_GAME_PORT},
        {"10.0.0.5:0", true, "10.0.0.5", DEFAULT_GAME_PORT},
        {"", true, "", DEFAULT_GAME_PORT},  // the local network
        {":2400", true, "", 2400},          // the local network, another port
        {"host:65536", false, "", 0},
        {"host:24x", false, "", 0},
        {"host:-1", false, "", 0},
        {"host:1:2", false, "", 0},  // split at the first colon only
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        ASSERT_EQ(ParseHostAddress(c.text, host, port), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(DiscoveryWireTest, OnlyRequestsOfThisGameAreAnsweredAndNeverWithMore) {
    SessionDescription session{std::string(400, 'n'), {1, 2, 3}, 3};
    uint8_t out[DISCOVERY_DATAGRAM_SIZE];
    std::vector<uint8_t> request = BuildDiscoveryRequest(0xC0FFEE, 123456789);
    // The result is the number of bytes written. It equals the request's length even with a
    // 400-character name, because the name is cut to its field instead of lengthening the answer.
    ASSERT_EQ(AnswerDiscoveryRequest(request.data(), request.size(), session, out, sizeof out),
              request.size());

    uint32_t token = 0;
    uint64_t sent = 0;
    SessionDescription heard;
    ASSERT_TRUE(ParseDiscoveryAnswer(out, sizeof out, token, sent, heard));
    EXPECT_EQ(token, 0xC0FFEEu);
    EXPECT_EQ(sent, 123456789u);
    EXPECT_EQ(heard.name, std::string(SESSION_NAME_FIELD - 1, 'n'));  // cut to its field
    EXPECT_EQ(heard.instance, session.instance);
    EXPECT_EQ(heard.players, 3);

    std::vector<uint8_t> otherGame = request;
    otherGame[10] ^= 1;  // inside the application GUID
    std::vector<uint8_t> cutShort(request.begin(), request.end() - 1);
    // Copied before the loop, which passes `out` again as the output buffer. An answer fed back in
    // must draw nothing, or two hosts could go on answering each other.
    std::vector<uint8_t> answerAsRequest(out, out + sizeof out);
    for (const auto* bad : {&otherGame, &cutShort, &answerAsRequest})
        EXPECT_EQ(AnswerDiscoveryRequest(bad->data(), bad->size(), session, out, sizeof out), 0u);
    // Recognising a datagram as discovery traffic is looser than answering it: the request short
    // of one byte drew 0 above but still counts as discovery.
    EXPECT_TRUE(IsDiscoveryDatagram(cutShort.data(), cutShort.size()));
}

TEST(DiscoveryTest, SearchAtAnAddressFindsTheHostWithItsPlayers) {
    NullServer handler;
    CTransportServer server(handler);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Friday Night"), 0);
    NullClient ch;
    CTransportClient own(ch);  // the host's own client counts as a player
    std::mutex m;
    std::condition_variable cv;
    bool joined = false;
    ASSERT_TRUE(own.Connect(server.LocalAddress(), "Host", [&](ConnectResult r) {
        std::scoped_lock lock(m);
        joined = r == ConnectResult::Connected;
        cv.notify_all();
    }));
    {
        std::unique_lock lock(m);
        // Only Connected sets `joined`, so a refused connection shows up as a timeout after 5 s.
        ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return joined; }));
    }

    AnswerLog log;
    CHostDiscovery search(100);
    ASSERT_EQ(search.Start(server.LocalAddress(), log.Callback()), SearchStart::Started);
    HostAnswer a;
    // Waits for an answer with one player and passes over others, so a count that lags behind the
    // join does not fail the test.
    ASSERT_TRUE(log.WaitFor([](const HostAnswer& h) { return h.session.players == 1; }, a));
    EXPECT_EQ(a.session.name, "Friday Night");
    EXPECT_EQ(a.session.instance, server.InstanceId());
    EXPECT_EQ(a.address, server.LocalAddress());
    EXPECT_LT(a.pingMs, 1000u);

    // The search repeats; after Stop nothing more is heard.
    EXPECT_TRUE(log.WaitForCount(2));
    search.Stop();
    // Counted after Stop, so answers that arrived before it returned do not matter; one more
    // within the next 250 ms would make the counts differ.
    const size_t heard = log.Count();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(log.Count(), heard);
}

// A UDP socket on one of this machine's loopback addresses, pointed at the host.
class RawSearcher {
public:
    RawSearcher(const char* from, uint16_t port) {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        inet_pton(AF_INET, from, &me.sin_addr);
        bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) == 0;
        host.sin_family = AF_INET;
        host.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &host.sin_addr);
    }
    ~RawSearcher() { close(fd); }
    void Ask(int times) {
        const std::vector<uint8_t> request = BuildDiscoveryRequest(7, 1);
        for (int i = 0; i < times; ++i)
            (void)sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
    }
    // The answers heard: waits for the first (a few seconds at most), then takes what comes
    // until `quiet` passes without one.
    int Answers(std::chrono::milliseconds quiet = 300ms) {
        int n = 0;
        auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            uint8_t buffer[DISCOVERY_DATAGRAM_SIZE];
            if (recv(fd, buffer, sizeof buffer, 0) == static_cast<ssize_t>(sizeof buffer)) {
                ++n;
                end = std::chrono::steady_clock::now() + quiet;
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        return n;
    }
    bool bound = false;

private:
    int fd = -1;
    sockaddr_in host{};
};

// Forged requests at 1000 a second, each from an address of its own, for 20 s: a searcher
// asking every 1.5 s is answered from its second request on, and the flood gets no more
// than the newcomers' half of the answers.
TEST(DiscoveryTest, AForgedFloodFromEverywhereLeavesARealSearcherAnswered) {
    TransportLimits limits;
    CSourceBudgets budgets(limits.searchAnswersPerSecond, limits.searchAnswerBurst,
                           limits.searchAnswersPerSecondTotal);
    const uint32_t searcher = 0x0A000001;
    uint32_t forged = 0x50000000;
    int floodAnswered = 0, asked = 0, answered = 0;
    for (uint64_t ms = 0; ms < 20000; ++ms) {
        floodAnswered += budgets.Take(forged++, ms);
        if (ms % 1500 == 100) {
            ++asked;
            answered += budgets.Take(searcher, ms);
        }
    }
    EXPECT_GE(answered, asked - 1);
    EXPECT_LE(floodAnswered, static_cast<int>(limits.searchAnswersPerSecondTotal / 2 * 21));
}

TEST(DiscoveryTest, AFloodOfRequestsFromOneSourceDrawsOnlyAFewAnswers) {
    NullServer handler;
    TransportLimits limits;
    CTransportServer server(handler, limits);
    ASSERT_EQ(server.Host(ANY_FREE_PORT, "Quiet"), 0);
    RawSearcher flood("127.0.0.2", server.Port());
    ASSERT_TRUE(flood.bound);
    const auto start = std::chrono::steady_clock::now();
    flood.Ask(20000);
    const int answered = flood.Answers();
    // The burst, and what the source's budget grew meanwhile on however slow a machine.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(answered, 1);
    EXPECT_LE(answered, static_cast<int>(limits.searchAnswerBurst + limits.searchAnswersPerSecond * seconds) + 1);

    // Another searcher is answered all the same, and so is the flood's source a moment later.
    RawSearcher other("127.0.0.3", server.Port());
    other.Ask(1);
    EXPECT_EQ(other.Answers(), 1);
    std::this_thread::sleep_for(500ms);  // two answers' worth of the source's budget
    flood.Ask(1);
    EXPECT_EQ(flood.Answers(), 1);
}

TEST(DiscoveryTest, UnusableAddressesDoNotStartASearch) {
    CHostDiscovery search;
    AnswerLog log;
    EXPECT_EQ(search.Start("127.0.0.1:70000", log.Callback()), SearchStart::BadAddress);
    // (An empty label: the resolver refuses the name without asking the network.)
    EXPECT_EQ(search.Start("no..such-host", log.Callback()), SearchStart::BadAddress);
    // IPv6, which the game cannot reach yet, is told apart from a wrong address.
    for (const char* v6 : {"2001:db8::1", "[2001:db8::1]", "[2001:db8::1]:24680", "::1", "[::ffff:1.2.3.4]:9"})
        EXPECT_EQ(search.Start(v6, log.Callback()), SearchStart::Ipv6) << v6;
}

// Two network namespaces joined by a veth pair: a host in one, a searcher in the other.
class NetworkNamespaces {
public:
    // The process id in the names keeps simultaneous test runs apart. A failing step leaves
    // `ready` false, and because the constructor still returns normally, the destructor runs and
    // deletes the namespaces that were made.
    NetworkNamespaces() {
        const std::string id = std::to_string(getpid());
        a = "mivA" + id;
        b = "mivB" + id;
        const std::string va = "mva" + id, vb = "mvb" + id;
        const std::vector<std::string> steps = {
            "ip netns add " + a,
            "ip netns add " + b,
            "ip link add " + va + " type veth peer name " + vb,
            "ip link set " + va + " netns " + a,
            "ip link set " + vb + " netns " + b,
            "ip -n " + a + " addr add 10.213.7.1/24 brd + dev " + va,
            "ip -n " + b + " addr add 10.213.7.2/24 brd + dev " + vb,
            "ip -n " + a + " link set " + va + " up",
            "ip -n " + b + " link set " + vb + " up",
            "ip -n " + a + " link set lo up",
            "ip -n " + b + " link set lo up",
        };
        for (const auto& s : steps)
            if (std::system((s + " 2>/dev/null").c_str()) != 0) return;
        ready = true;
    }
    ~NetworkNamespaces() {
        (void)!std::system(("ip netns del " + a + " 2>/dev/null").c_str());
        (void)!std::system(("ip netns del " + b + " 2>/dev/null").c_str());
    }
    // Runs `f` on a thread inside namespace `ns`; threads it starts stay there.
    static void RunIn(const std::string& ns, const std::function<void()>& f) {
        // setns changes the calling thread only, so the test's own thread stays where it was.
        // Sockets keep the namespace they were made in and go on working after this thread has
        // ended.
        std::thread t([&] {
            const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
            // A failed assertion leaves just this lambda: `f` is not run, the failure is recorded,
            // and the caller carries on. Results that `f` should produce need their own check.
            ASSERT_GE(fd, 0);
            ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
            close(fd);
            f();
        });
        t.join();
    }
    bool ready = false;
    std::string a, b;
};

TEST(DiscoveryLanTest, BroadcastFindsAHostInTheNeighbouringNamespace) {
    if (geteuid() != 0 || std::system("command -v ip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and iproute2 for network namespaces";
    NetworkNamespaces net;
    if (!net.ready) GTEST_SKIP() << "network namespaces are not available here";

    NullServer handler;
    std::unique_ptr<CTransportServer> server;
    // Port 0 here selects the default port, as the check below shows; it does not ask for a free
    // one.
    NetworkNamespaces::RunIn(net.a, [&] { server = CTransportServer::Open(handler, "LAN Party", 0); });
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Port(), DEFAULT_GAME_PORT);

    AnswerLog lan, typed;
    CHostDiscovery lanSearch(100), typedSearch(100);
    NullClient ch;
    CTransportClient client(ch);
    NetworkNamespaces::RunIn(net.b, [&] {
        ASSERT_EQ(lanSearch.Start("", lan.Callback()), SearchStart::Started);
        ASSERT_EQ(typedSearch.Start("10.213.7.1", typed.Callback()), SearchStart::Started);
    });
    HostAnswer found;
    ASSERT_TRUE(lan.WaitFor([](const HostAnswer&) { return true; }, found));
    EXPECT_EQ(found.session.name, "LAN Party");
    // The port is written out, so this text must follow DEFAULT_GAME_PORT, on which the server was
    // just shown to listen.
    EXPECT_EQ(found.address, "10.213.7.1:24680");
    ASSERT_TRUE(typed.WaitFor([](const HostAnswer&) { return true; }, found));
    EXPECT_EQ(found.session.instance, server->InstanceId());

    // And the answer's address is one a client can join.
    std::mutex m;
    std::condition_variable cv;
    // Negative means no outcome yet. The wait below ends on any result of 0 or more, so a refusal
    // shows at once as a wrong value instead of a timeout.
    int result = -1;
    NetworkNamespaces::RunIn(net.b, [&] {
        ASSERT_TRUE(client.Connect(found.address, "Neighbour", [&](ConnectResult r) {
            std::scoped_lock lock(m);
            result = static_cast<int>(r);
            cv.notify_all();
        }));
    });
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return result >= 0; }));
    EXPECT_EQ(result, static_cast<int>(ConnectResult::Connected));
}

}  // namespace
