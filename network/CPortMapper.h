#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>


// Asks the home gateway to forward a hosted game's UDP port, so that players on the
// Internet reach a host behind its router: UPnP IGD first, NAT-PMP when no UPnP gateway
// answers. The mapping is renewed at half its lease and removed by Stop().
//
// Threads: Start and Stop come from the owner's thread (the window thread, or the server's
// main thread) and never wait for the network beyond Stop's short removal wait; the talk
// with the gateway happens on the mapper's own thread, which calls the report. A thread
// that lives in a network namespace hands it to the mapper it starts. What the UPnP library
// would print on its own (it writes errors straight to stderr) is caught on that thread and
// comes back in the result's detail instead.
class CPortMapper {
public:
    enum class Outcome {
        Mapped,     // forwarded: others join at externalAddress:externalPort
        LocalOnly,  // no gateway answered, or none would map: the local network only
        // The gateway's own outside address is private or carrier-grade (100.64.0.0/10):
        // another router or the provider stands between it and the Internet, so no mapping
        // can let players on the Internet in.
        SharedAddress,
    };
    struct Result {
        Outcome outcome = Outcome::LocalOnly;
        std::string externalAddress;  // dotted IPv4, when mapped or shared
        uint16_t externalPort = 0;
        std::string via;  // "UPnP" or "NAT-PMP", when mapped
        // When local only: the first thing that went wrong on the way ("sendto: Network is
        // unreachable"), for one log line; "" when the gateways merely did not answer.
        std::string detail;
        // This machine's address on the home network (the one the gateway saw, or else its
        // first IPv4 address), "" when it has none: where players beside it join.
        std::string localAddress;
    };
    using Report = std::function<void(const Result&)>;

    struct Options {
        // A gateway that has not answered by then is taken for none.
        uint32_t answerWaitMs = 2000;
        // What we ask for; the gateway may grant less (NAT-PMP) or only permanent ones (UPnP).
        uint32_t leaseSeconds = 3600;
        // Stop() waits this long for the removal; beyond it the thread finishes by itself.
        uint32_t removalWaitMs = 1000;
    };

    CPortMapper();
    explicit CPortMapper(Options options);
    ~CPortMapper();  // Stop()
    CPortMapper(const CPortMapper&) = delete;
    CPortMapper& operator=(const CPortMapper&) = delete;

    // Starts mapping UDP `port` (external port the same when the gateway allows it).
    // `report` is called once, on the mapper's thread, with the first outcome. False when
    // already started.
    bool Start(uint16_t port, Report report);
    // Removes the mapping and ends the thread; no report comes after it returns.
    void Stop();

    // A private, carrier-grade, link-local or unspecified IPv4 address: not the Internet's.
    static bool IsSharedAddress(const std::string& address);

    // How the two protocols are tried, shared with the thread (which may outlive us).
    struct State;

private:
    Options options;
    std::shared_ptr<State> state;
    std::thread thread;
};
