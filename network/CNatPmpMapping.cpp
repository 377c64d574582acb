#include "CNatPmpMapping.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>

#include "SteadyClock.h"

namespace {

// The default gateway of the calling thread's own network (libnatpmp reads the process's,
// which differs for a thread that entered another namespace). 0 when there is none.
in_addr_t ThreadDefaultGateway() {
    FILE* f = std::fopen("/proc/thread-self/net/route", "r");
    if (!f) return 0;
    char line[256];
    in_addr_t gateway = 0;
    while (gateway == 0 && std::fgets(line, sizeof line, f)) {
        char name[64];
        unsigned long destination = 0, via = 0;
        unsigned int flags = 0;
        // Interface, destination, gateway, flags (hex, in network order): RTF_UP | RTF_GATEWAY.
        if (std::sscanf(line, "%63s %lx %lx %x", name, &destination, &via, &flags) == 4 &&
            destination == 0 && (flags & 0x3) == 0x3)
            gateway = static_cast<in_addr_t>(via);
    }
    std::fclose(f);
    return gateway;
}

}  // namespace

CNatPmpMapping::~CNatPmpMapping() {
    if (open) closenatpmp(&nat);
}

void CNatPmpMapping::BeginProbe() {
    // The gateway is the default route's; without one there is nobody to ask.
    const in_addr_t gateway = ThreadDefaultGateway();
    if (initnatpmp(&nat, gateway != 0, gateway) < 0) return;
    open = true;
    if (sendpublicaddressrequest(&nat) < 0) {
        closenatpmp(&nat);
        open = false;
    }
}

bool CNatPmpMapping::Await(uint64_t deadlineMs, natpmpresp_t& response) {
    for (;;) {
        const int r = readnatpmpresponseorretry(&nat, &response);
        if (r == 0) return true;
        // Anything but "not yet" (a refusal, an unreachable gateway) ends the wait.
        if (r != NATPMP_TRYAGAIN) return false;
        const uint64_t now = SteadyNowMs();
        if (now >= deadlineMs) return false;
        // Until the next answer or the library's own resend, whichever is sooner.
        timeval retry{};
        int waitMs = static_cast<int>(std::min<uint64_t>(deadlineMs - now, 250));
        if (getnatpmprequesttimeout(&nat, &retry) == 0)
            waitMs = std::clamp(static_cast<int>(retry.tv_sec * 1000 + retry.tv_usec / 1000), 1, waitMs);
        pollfd fd{nat.s, POLLIN, 0};
        poll(&fd, 1, waitMs);
    }
}

bool CNatPmpMapping::FinishProbe(uint64_t deadlineMs) {
    if (!open) return false;
    natpmpresp_t response{};
    if (!Await(deadlineMs, response) || response.type != NATPMP_RESPTYPE_PUBLICADDRESS) return false;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &response.pnu.publicaddress.addr, text, sizeof text)) return false;
    externalAddress = text;
    return true;
}

bool CNatPmpMapping::Map(uint16_t port, uint32_t leaseSeconds) {
    if (!open || externalAddress.empty()) return false;
    // A renewal asks for the port it has; the first request for the same number outside.
    const uint16_t publicWanted = externalPort != 0 && internalPort == port ? externalPort : port;
    if (sendnewportmappingrequest(&nat, NATPMP_PROTOCOL_UDP, port, publicWanted, leaseSeconds) < 0)
        return false;
    natpmpresp_t response{};
    if (!Await(SteadyNowMs() + ANSWER_WAIT_MS, response) ||
        response.type != NATPMP_RESPTYPE_UDPPORTMAPPING || response.pnu.newportmapping.mappedpublicport == 0)
        return false;
    internalPort = port;
    externalPort = response.pnu.newportmapping.mappedpublicport;
    lease = response.pnu.newportmapping.lifetime;
    return true;
}

void CNatPmpMapping::Remove() {
    if (!open || externalPort == 0) return;
    // A lifetime of 0 deletes the mapping; the answer only confirms it.
    if (sendnewportmappingrequest(&nat, NATPMP_PROTOCOL_UDP, internalPort, 0, 0) >= 0) {
        natpmpresp_t response{};
        Await(SteadyNowMs() + ANSWER_WAIT_MS / 2, response);
    }
    externalPort = 0;
}
