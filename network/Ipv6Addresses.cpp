/*
 * Sorts hosts into IPv4 and IPv6, both for an address given as text and for this machine's own
 * interfaces. Text is first tried as a literal, which needs no network; only what is neither kind
 * of literal goes to the resolver, which can block. The interface functions walk the getifaddrs
 * list and free it before they return. Nothing is kept between calls.
 */
#include "Ipv6Addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

namespace Ipv6Addresses {

namespace {

// The address without brackets and port, when it is written as an IPv6 literal.
bool Unbracketed(const std::string& address, std::string& out) {
    std::string text = address;
    if (!text.empty() && text[0] == '[') {
        // "[2001:db8::1]:24680" has its bracket at 12, so 11 characters from index 1 are kept and
        // the port falls away.
        const size_t close = text.find(']');
        if (close == std::string::npos) return false;
        text = text.substr(1, close - 1);
    }
    in6_addr parsed{};
    if (inet_pton(AF_INET6, text.c_str(), &parsed) != 1) return false;
    out = text;
    return true;
}

bool Resolves(const std::string& host, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const bool ok = getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found;
    if (found) freeaddrinfo(found);
    return ok;
}

}  // namespace

bool IsLiteral(const std::string& address) {
    std::string inner;
    return Unbracketed(address, inner);
}

bool OnlyIpv6(const std::string& address) {
    if (IsLiteral(address)) return true;
    // IPv6 literals have already returned, so the first colon here starts a port.
    const std::string host = address.substr(0, address.find(':'));  // "host[:port]"
    if (host.empty()) return false;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return false;
    // A name that resolves to neither family gives false, so a mistyped name is not taken for an
    // IPv6 host.
    return !Resolves(host, AF_INET) && Resolves(host, AF_INET6);
}

std::string LocalIpv4() {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return "";
    std::string found;
    for (const ifaddrs* a = all; a && found.empty(); a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that is tested before the
        // family.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
    }
    freeifaddrs(all);
    return found;
}

bool MachineHasOnlyIpv6() {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return false;
    bool v4 = false, v6 = false;
    for (const ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if ((ntohl(in->sin_addr.s_addr) >> 24) != 127) v4 = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            // Reachable from elsewhere: not loopback, not link-local.
            if (!IN6_IS_ADDR_LOOPBACK(&in->sin6_addr) && !IN6_IS_ADDR_LINKLOCAL(&in->sin6_addr))
                v6 = true;
        }
    }
    freeifaddrs(all);
    // A machine with no usable address of either kind gives false too.
    return v6 && !v4;
}

}  // namespace Ipv6Addresses
