// SPDX-License-Identifier: GPL-3.0-or-later
// What the game says where only IPv6 would do: a host name with IPv6 addresses alone (in a
// mount namespace of the test's own, with a hosts file of its own) and a machine that has
// no IPv4 address (in a network namespace of its own).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "CHomeNetwork.h"
#include "CNetworkHost.h"
#include "CTimerService.h"
#include "NetplayFixture.h"
#include "CHostDiscovery.h"
#include "CTransportClient.h"
#include "Ipv6Addresses.h"

namespace {

using namespace std::chrono_literals;

struct NullClient : ISessionHandler {
    void OnSessionMessage(const uint8_t*, size_t) override {}
};

bool Sh(const std::string& command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// In a child that sees `hosts` as /etc/hosts: 0 when every check holds, else the first that
// failed; -1 when the child could not set itself up.
int InChildWithHosts(const std::string& hosts, int (*checks)()) {
    const pid_t pid = fork();
    if (pid == 0) {
        char path[] = "/tmp/mivara-hosts-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0 || write(fd, hosts.data(), hosts.size()) != static_cast<ssize_t>(hosts.size()))
            _exit(100);
        close(fd);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
            unlink(path);
            _exit(100);
        }
        const int failed = checks();
        unlink(path);
        _exit(failed);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100) return -1;
    return WEXITSTATUS(status);
}

int OnlySixChecks() {
    if (!Ipv6Addresses::OnlyIpv6("only-six.test")) return 1;
    if (!Ipv6Addresses::OnlyIpv6("only-six.test:24680")) return 2;
    if (Ipv6Addresses::OnlyIpv6("both.test") || Ipv6Addresses::OnlyIpv6("localhost")) return 3;
    CHostDiscovery search;
    if (search.Start("only-six.test:24680", [](const HostAnswer&) {}) != SearchStart::Ipv6) return 4;
    NullClient handler;
    CTransportClient client(handler);
    std::promise<ConnectResult> done;
    if (!client.Connect("only-six.test", "Ann", [&](ConnectResult r) { done.set_value(r); })) return 5;
    auto f = done.get_future();
    if (f.wait_for(10s) != std::future_status::ready || f.get() != ConnectResult::Ipv6Only) return 6;
    return 0;
}

}  // namespace

TEST(Ipv6Host, ANameWithOnlyIpv6AddressesIsToldApartFromAWrongOne) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
    const int r = InChildWithHosts(
        "127.0.0.1 localhost\n2001:db8::7 only-six.test\n2001:db8::8 both.test\n192.0.2.8 both.test\n",
        OnlySixChecks);
    if (r < 0) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(r, 0) << "check " << r << " failed";
}

TEST(Ipv6Host, AMachineWithoutAnIpv4AddressIsToldNobodyCanReachIt) {
    const std::string why = CHomeNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string ns = "mivara-v6-" + std::to_string(getpid());
    const std::string in = "ip -n " + ns + " ";
    ASSERT_TRUE(Sh("ip netns add " + ns));
    ASSERT_TRUE(Sh(in + "link set lo up && " + in + "link add d0 type veth peer name d1 && " + in +
                                          "link set d0 up && " + in + "link set d1 up && " + in + "addr add 2001:db8:1::30/64 dev d0 nodad"));
    bool onlySix = false, afterFour = true;
    CRecordingSink sink;
    CHomeNetwork::RunIn(ns, [&] {
        onlySix = Ipv6Addresses::MachineHasOnlyIpv6();
        // A game hosted there tells its host at once, asking no router.
        CTimerService timers;
        CRandom random{5};
        CSilentSound sound;
        CNetworkHost host(SessionServices{timers, random, sink, sound, nullptr, {}}, "Six", ANY_FREE_PORT, 2);
        EXPECT_TRUE(host.Hosting());
    });
    EXPECT_EQ(sink.Copy().CountText(TextEventKind::UNREACHABLE, ""), 1u);
    Sh(in + "addr add 192.0.2.30/24 dev d0");
    CHomeNetwork::RunIn(ns, [&] { afterFour = Ipv6Addresses::MachineHasOnlyIpv6(); });
    Sh("ip netns del " + ns);
    EXPECT_TRUE(onlySix);
    EXPECT_FALSE(afterFour);
}
