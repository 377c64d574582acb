#pragma once
#include <string>

// The transport (ENet 1.3) speaks IPv4 only. Until it speaks IPv6, whatever names an IPv6
// host is told apart from a wrong address, so that the player hears one clear sentence.
namespace Ipv6Addresses {

constexpr const char* NOT_YET = "Mivara does not speak IPv6 yet: use the host's IPv4 address";

// "2001:db8::1", "[2001:db8::1]", "[2001:db8::1]:24680" (an IPv4 address is not).
bool IsLiteral(const std::string& address);
// An IPv6 literal, or a name ("host[:port]") that has IPv6 addresses and no IPv4 one. May
// wait for the name lookup.
bool OnlyIpv6(const std::string& address);
// This machine has a global IPv6 address but no IPv4 one beside loopback: nobody can join a
// game it hosts.
bool MachineHasOnlyIpv6();
// This machine's first IPv4 address beside loopback ("" when it has none).
std::string LocalIpv4();

}  // namespace Ipv6Addresses
