#include "CPortMapper.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>

#include "CNatPmpMapping.h"
#include "CUpnpMapping.h"
#include "Ipv6Addresses.h"
#include "SteadyClock.h"

// What the owner and the thread share. The owner may leave before a slow removal is over:
// the thread then finishes on its own copy of this.
struct CPortMapper::State {
    std::mutex reportMutex;  // held while the report runs, so Stop() waits for it
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool finished = false;
    bool mapped = false;  // a mapping stands, or is being renewed or removed
    Report report;  // cleared by Stop(): nothing is reported after it

    void Tell(const Result& result) {
        std::scoped_lock guard(reportMutex);
        if (report) report(result);
        report = nullptr;
    }
    // Sleeps until `ms` have passed or Stop() is called; true when stopping.
    bool SleepOrStop(uint64_t ms) {
        std::unique_lock guard(mutex);
        return wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
    bool Stopping() {
        std::scoped_lock guard(mutex);
        return stopping;
    }
};

namespace {

// Set on a mapper's thread while it talks with the gateways: the UPnP library's error lines
// land here instead of on stderr, where they would break a server's one-line-per-event log.
thread_local std::string* caughtErrors = nullptr;

}  // namespace

// The UPnP library reports socket errors with perror(); this program's perror takes them on
// a mapper's thread and behaves as the C library's everywhere else.
extern "C" void perror(const char* what) {
    const int error = errno;
    const std::string text = std::string(what && *what ? std::string(what) + ": " : "") + std::strerror(error);
    if (caughtErrors) {
        if (caughtErrors->empty()) *caughtErrors = text;
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

namespace {

// A gateway that keeps a mapping without end still hears from us now and then, in case it
// restarted and forgot it.
constexpr uint32_t PERMANENT_RENEWAL_S = 600;
// A renewal that fails is tried again this soon.
constexpr uint32_t RETRY_S = 30;

void RunMapping(std::shared_ptr<CPortMapper::State> state, CPortMapper::Options options,
                uint16_t port) {
    using Result = CPortMapper::Result;
    std::string errors;
    caughtErrors = &errors;
    const uint64_t deadline = SteadyNowMs() + options.answerWaitMs;
    // NAT-PMP's question goes out before the UPnP search and has its whole wait to come back.
    auto natPmp = std::make_unique<CNatPmpMapping>();
    natPmp->BeginProbe();
    auto upnp = std::make_unique<CUpnpMapping>();
    // Marks the mapping as standing before it is asked for, so that Stop() waits for its
    // removal rather than leave it behind; false when stopping already.
    const auto mayMap = [&state] {
        std::scoped_lock guard(state->mutex);
        if (state->stopping) return false;
        state->mapped = true;
        return true;
    };
    IGatewayMapping* mapping = nullptr;
    std::string shared;  // a gateway's outside address that is not on the Internet
    if (upnp->Discover(options.answerWaitMs)) {
        if (CPortMapper::IsSharedAddress(upnp->ExternalAddress()))
            shared = upnp->ExternalAddress();
        else if (mayMap() && upnp->Map(port, options.leaseSeconds))
            mapping = upnp.get();
    }
    if (!mapping && shared.empty() && !state->Stopping() &&
        natPmp->FinishProbe(std::max(deadline, SteadyNowMs() + 100))) {
        if (CPortMapper::IsSharedAddress(natPmp->ExternalAddress()))
            shared = natPmp->ExternalAddress();
        else if (mayMap() && natPmp->Map(port, options.leaseSeconds))
            mapping = natPmp.get();
    }
    const std::string local = upnp->LanAddress().empty() ? Ipv6Addresses::LocalIpv4() : upnp->LanAddress();

    if (!mapping) {
        state->Tell(shared.empty()
                        ? Result{CPortMapper::Outcome::LocalOnly, {}, 0, {}, errors, local}
                        : Result{CPortMapper::Outcome::SharedAddress, shared, 0, {}, {}, local});
    } else {
        state->Tell(Result{CPortMapper::Outcome::Mapped, mapping->ExternalAddress(),
                           mapping->ExternalPort(), mapping->Name(), {}, local});
        uint32_t waitS = mapping->LeaseSeconds() == 0 ? PERMANENT_RENEWAL_S : std::max(mapping->LeaseSeconds() / 2, 1u);
        while (!state->SleepOrStop(uint64_t{waitS} * 1000)) {
            const bool renewed = mapping->Map(port, options.leaseSeconds);
            waitS = !renewed ? RETRY_S
                    : mapping->LeaseSeconds() == 0 ? PERMANENT_RENEWAL_S
                                                   : std::max(mapping->LeaseSeconds() / 2, 1u);
        }
        mapping->Remove();
    }
    caughtErrors = nullptr;
    std::scoped_lock guard(state->mutex);
    state->finished = true;
    state->wake.notify_all();
}

}  // namespace

bool CPortMapper::IsSharedAddress(const std::string& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    const uint32_t a = ntohl(parsed.s_addr);
    const auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0xA9FE0000, 16) ||
           in(0xAC100000, 12) || in(0xC0A80000, 16);
}

CPortMapper::CPortMapper() : CPortMapper(Options{}) {}

CPortMapper::CPortMapper(Options options) : options(options) {}

CPortMapper::~CPortMapper() { Stop(); }

bool CPortMapper::Start(uint16_t port, Report report) {
    if (state) return false;
    state = std::make_shared<State>();
    state->report = std::move(report);  // before the thread: nobody else touches it yet
    thread = std::thread(RunMapping, state, options, port);
    return true;
}

void CPortMapper::Stop() {
    if (!state) return;
    {
        std::scoped_lock guard(state->reportMutex);
        state->report = nullptr;
    }
    bool finished = false;
    {
        std::unique_lock guard(state->mutex);
        state->stopping = true;
        state->wake.notify_all();
        // Still searching: nothing to take down, and the thread will not map any more.
        if (state->mapped)
            finished = state->wake.wait_for(guard, std::chrono::milliseconds(options.removalWaitMs),
                                            [this] { return state->finished; });
        else
            finished = state->finished;
    }
    // A gateway slow to answer keeps the thread a while; it holds its own share of the state.
    if (finished)
        thread.join();
    else
        thread.detach();
    state.reset();
}
