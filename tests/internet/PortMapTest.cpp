// SPDX-License-Identifier: GPL-3.0-or-later
// Port mapping against a real gateway: our test gateway in its own network namespace, with
// nftables doing the forwarding, the host behind it and a player outside joining through
// the mapped port.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include "CChildProcess.h"
#include "CHomeNetwork.h"
#include "CPortMapper.h"
#include "CTransportClient.h"
#include "CTransportServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class NullServer : public IServerHandler {
public:
    void OnPlayerArrived(int32_t, const std::string&) override {}
    void OnPlayerLeft(int32_t) override {}
    void OnReceive(int32_t, const uint8_t*, size_t) override {}
};

class NullClient : public ISessionHandler {
public:
    void OnSessionMessage(const uint8_t*, size_t) override {}
};

class PortMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = CHomeNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        net = std::make_unique<CHomeNetwork>();
        if (!net->Ready()) GTEST_SKIP() << "network namespaces are not available here";
    }

    void StartGateway(std::vector<std::string> flags) {
        std::vector<std::string> argv = {"ip", "netns", "exec", net->gateway, TEST_GATEWAY,
                                         "--lan", CHomeNetwork::LAN_ADDRESS, "--wan", CHomeNetwork::WAN_ADDRESS,
                                         "--wan-if", net->wanInterface, "--table", "mivara_gateway"};
        argv.insert(argv.end(), flags.begin(), flags.end());
        gateway = std::make_unique<CChildProcess>(argv);
        ASSERT_EQ(gateway->WaitForLine("ready", 10s), "ready");
    }

    // Hosts on the game's port in the home and starts its mapping there.
    void HostAtHome(CPortMapper::Options options = {}) {
        mapper = std::make_unique<CPortMapper>(options);
        CHomeNetwork::RunIn(net->home, [&] {
            server = CTransportServer::Open(handler, "Home game", 0);
            ASSERT_TRUE(server);
            started = Clock::now();
            mapper->Start(server->Port(), [this](const CPortMapper::Result& r) { reported.set_value(r); });
        });
    }

    CPortMapper::Result WaitForReport() {
        auto f = reported.get_future();
        EXPECT_EQ(f.wait_for(15s), std::future_status::ready);
        reportedAfter = Clock::now() - started;
        return f.get();
    }

    // A player outside connects to `address`; the outcome.
    ConnectResult JoinFromOutside(const std::string& address, TransportLimits limits = {}) {
        NullClient ch;
        CTransportClient client(ch, limits);
        std::promise<ConnectResult> done;
        CHomeNetwork::RunIn(net->outside, [&] {
            ASSERT_TRUE(client.Connect(address, "Outsider", [&](ConnectResult r) { done.set_value(r); }));
        });
        auto f = done.get_future();
        if (f.wait_for(15s) != std::future_status::ready) return ConnectResult::Failed;
        const ConnectResult r = f.get();
        client.Close();
        return r;
    }

    std::unique_ptr<CHomeNetwork> net;
    std::unique_ptr<CChildProcess> gateway;
    NullServer handler;
    std::unique_ptr<CTransportServer> server;
    std::unique_ptr<CPortMapper> mapper;
    std::promise<CPortMapper::Result> reported;
    Clock::time_point started;
    Clock::duration reportedAfter{};
};

struct GatewayCase {
    const char* name;
    std::vector<std::string> flags;
    const char* via;
};
// The case as the test output names it.
void PrintTo(const GatewayCase& c, std::ostream* os) {
    *os << c.name;
}

class PortMapThroughGateway : public PortMapTest, public ::testing::WithParamInterface<GatewayCase> {};

TEST_P(PortMapThroughGateway, APlayerOutsideJoinsThroughTheMappedPortUntilTheGameCloses) {
    StartGateway(GetParam().flags);
    HostAtHome();
    const CPortMapper::Result r = WaitForReport();
    ASSERT_EQ(r.outcome, CPortMapper::Outcome::Mapped);
    EXPECT_EQ(r.via, GetParam().via);
    EXPECT_EQ(r.externalAddress, CHomeNetwork::WAN_ADDRESS);
    EXPECT_EQ(r.externalPort, DEFAULT_GAME_PORT);
    EXPECT_EQ(r.localAddress, CHomeNetwork::HOME_ADDRESS);
    EXPECT_NE(gateway->WaitForLine("map udp 24680 192.168.77.2:24680", 5s), "");

    // Nobody outside can reach the home but through the gateway's mapping.
    EXPECT_EQ(JoinFromOutside(std::string(CHomeNetwork::WAN_ADDRESS) + ":24680"), ConnectResult::Connected);

    // The game closes: the mapping goes with it.
    mapper->Stop();
    EXPECT_EQ(gateway->WaitForLine("unmap udp 24680", 5s), "unmap udp 24680");
    TransportLimits quick;
    quick.peerTimeoutMinMs = 500;
    quick.peerTimeoutMaxMs = 1000;
    EXPECT_EQ(JoinFromOutside(std::string(CHomeNetwork::WAN_ADDRESS) + ":24680", quick), ConnectResult::NoAnswer);
}

INSTANTIATE_TEST_SUITE_P(
    Gateways, PortMapThroughGateway,
    ::testing::Values(GatewayCase{"Upnp", {"--no-natpmp"}, "UPnP"},
                      // Many home routers keep only mappings without an end.
                      GatewayCase{"UpnpPermanentLeasesOnly", {"--no-natpmp", "--permanent-only"}, "UPnP"},
                      // Both present: UPnP is asked first.
                      GatewayCase{"UpnpAndNatPmp", {}, "UPnP"},
                      GatewayCase{"NatPmp", {"--no-upnp"}, "NAT-PMP"}),
    [](const ::testing::TestParamInfo<GatewayCase>& info) { return std::string(info.param.name); });

// A gateway whose own outside address is private or carrier-grade sits behind another NAT:
// no mapping is asked for, and the host is told nobody on the Internet can come in.
class PortMapBehindSharedAddress : public PortMapTest, public ::testing::WithParamInterface<GatewayCase> {};

TEST_P(PortMapBehindSharedAddress, IsRecognisedAndNothingIsMapped) {
    StartGateway(GetParam().flags);
    HostAtHome();
    const CPortMapper::Result r = WaitForReport();
    EXPECT_EQ(r.outcome, CPortMapper::Outcome::SharedAddress);
    EXPECT_EQ(r.externalAddress, GetParam().via);
    EXPECT_EQ(r.localAddress, CHomeNetwork::HOME_ADDRESS);
    EXPECT_EQ(gateway->ReadLine(1s), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gateways, PortMapBehindSharedAddress,
    ::testing::Values(GatewayCase{"CarrierGradeUpnp", {"--no-natpmp", "--wan", "100.64.7.1"}, "100.64.7.1"},
                      GatewayCase{"CarrierGradeNatPmp", {"--no-upnp", "--wan", "100.127.0.9"}, "100.127.0.9"},
                      GatewayCase{"DoubleNat", {"--wan", "192.168.1.20"}, "192.168.1.20"}),
    [](const ::testing::TestParamInfo<GatewayCase>& info) { return std::string(info.param.name); });

TEST(PortMapAddresses, SharedAddressesAreThoseNotOnTheInternet) {
    for (const char* shared : {"100.64.0.1", "100.127.255.254", "10.1.2.3", "172.16.0.1", "172.31.9.9",
                               "192.168.0.1", "169.254.3.4", "0.0.0.0"})
        EXPECT_TRUE(CPortMapper::IsSharedAddress(shared)) << shared;
    for (const char* open : {"100.63.255.255", "100.128.0.0", "172.32.0.1", "203.0.113.1", "8.8.8.8", "", "::1"})
        EXPECT_FALSE(CPortMapper::IsSharedAddress(open)) << open;
}

TEST_F(PortMapTest, AShortLeaseIsRenewedBeforeItEnds) {
    // The gateway grants 2 s whatever is asked: renewed every second, never expired.
    StartGateway({"--no-upnp", "--max-lease", "2"});
    HostAtHome();
    ASSERT_EQ(WaitForReport().outcome, CPortMapper::Outcome::Mapped);
    ASSERT_NE(gateway->WaitForLine("map udp 24680", 5s), "");
    for (int renewal = 0; renewal < 3; ++renewal) {
        const std::string line = gateway->ReadLine(3s);
        EXPECT_EQ(line.rfind("map udp 24680", 0), 0u) << line;  // never "expire"
    }
    EXPECT_EQ(JoinFromOutside(std::string(CHomeNetwork::WAN_ADDRESS) + ":24680"), ConnectResult::Connected);
}

TEST_F(PortMapTest, WithoutAGatewayHostingStaysLocalAfterTheWait) {
    HostAtHome();  // no gateway program: nothing answers SSDP or NAT-PMP
    const CPortMapper::Result r = WaitForReport();
    EXPECT_EQ(r.outcome, CPortMapper::Outcome::LocalOnly);
    EXPECT_EQ(r.localAddress, CHomeNetwork::HOME_ADDRESS);
    EXPECT_GE(reportedAfter, 1900ms);  // the whole wait; how much later depends on the machine
    // The game itself is there all along for the local network.
    std::promise<ConnectResult> done;
    NullClient ch;
    CTransportClient local(ch);
    CHomeNetwork::RunIn(net->home, [&] {
        ASSERT_TRUE(local.Connect("192.168.77.2:24680", "Neighbour", [&](ConnectResult c) { done.set_value(c); }));
    });
    auto f = done.get_future();
    ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(f.get(), ConnectResult::Connected);
}

TEST_F(PortMapTest, StoppingDuringTheSearchReportsNothingAndReturnsSoon) {
    StartGateway({});
    CPortMapper::Options options;
    options.removalWaitMs = 300;
    HostAtHome(options);
    const auto before = Clock::now();
    mapper->Stop();
    EXPECT_LT(Clock::now() - before, 1s);
    auto f = reported.get_future();
    EXPECT_EQ(f.wait_for(3s), std::future_status::timeout);
    // The thread finished on its own: whatever it mapped is taken down again.
    const std::string line = gateway->ReadLine(4s);
    if (!line.empty()) {
        EXPECT_EQ(line.rfind("map udp 24680", 0), 0u) << line;
        EXPECT_EQ(gateway->ReadLine(4s), "unmap udp 24680");
    }
}

}  // namespace
