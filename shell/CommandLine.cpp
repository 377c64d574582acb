/*
 * Decides whether the first program argument is a join link and extracts its address. ParseLink
 * strips the scheme, the watch query and a closing slash, then lets IsPlainHostAddress judge the
 * rest. Both argument functions run that same parse, so they agree on what a good link is. The
 * last two functions build text from an address: a link and a question.
 */
#include "CommandLine.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "WireMessages.h"

namespace {
constexpr const char LINK_PREFIX[] = "mivara://";
// sizeof counts the terminating null, hence the 1 taken off: 9 characters remain.
constexpr size_t LINK_PREFIX_LENGTH = sizeof LINK_PREFIX - 1;
constexpr const char WATCH_QUERY[] = "?watch";
constexpr size_t WATCH_QUERY_LENGTH = sizeof WATCH_QUERY - 1;
constexpr size_t MAX_HOST_LENGTH = 253;
// A one-letter "host" is what is left of a link cut short (mivara://x), not a machine.
constexpr size_t MIN_HOST_LENGTH = 2;
}  // namespace

bool IsPlainHostAddress(const std::string& address) {
    size_t colon = address.find(':');
    if (!address.empty() && address[0] == '[') {
        // An IPv6 literal as a link writes it: taken, so that joining says why it cannot be.
        const size_t close = address.find(']');
        in6_addr parsed{};
        if (close == std::string::npos ||
            inet_pton(AF_INET6, address.substr(1, close - 1).c_str(), &parsed) != 1)
            return false;
        if (close + 1 == address.size()) return true;
        if (address[close + 1] != ':') return false;
        // For "[::1]:24680" close is 4, so the port's colon is at 5, not the first one found
        // inside the brackets.
        colon = close + 1;
    } else {
        const std::string host = address.substr(0, colon);
        if (host.size() < MIN_HOST_LENGTH || host.size() > MAX_HOST_LENGTH) return false;
        // Unsigned, because isalnum is undefined for negative char values.
        for (unsigned char c : host) {
            if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
        }
    }
    if (colon == std::string::npos) return true;
    const std::string port = address.substr(colon + 1);
    // Five digits at most keep strtol far from overflow; 99999 still fails the range below. A
    // second colon lands in the port and fails the digit test.
    if (port.empty() || port.size() > 5) return false;
    for (unsigned char c : port) {
        if (!std::isdigit(c)) return false;
    }
    const long value = std::strtol(port.c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

namespace {
// The address of a link and whether it asks to watch; false for anything else.
bool ParseLink(int argc, const char* const* argv, std::string& address, bool& watch) {
    if (argc < 2 || argv[1] == nullptr) return false;
    std::string link = argv[1];
    // The scheme alone, with nothing after it, is refused; its case does not matter.
    if (link.size() <= LINK_PREFIX_LENGTH ||
        strncasecmp(link.c_str(), LINK_PREFIX, LINK_PREFIX_LENGTH) != 0) {
        return false;
    }
    address = link.substr(LINK_PREFIX_LENGTH);
    // The query goes before the slash: "example.org/?watch" becomes "example.org/", then
    // "example.org".
    watch = address.size() > WATCH_QUERY_LENGTH &&
            address.compare(address.size() - WATCH_QUERY_LENGTH, WATCH_QUERY_LENGTH, WATCH_QUERY) == 0;
    if (watch) address.resize(address.size() - WATCH_QUERY_LENGTH);
    if (!address.empty() && address.back() == '/') address.pop_back();
    return IsPlainHostAddress(address);
}
}  // namespace

std::string JoinAddressFromArguments(int argc, const char* const* argv) {
    std::string address;
    bool watch = false;
    // ParseLink may fill address and still fail, so its result decides.
    return ParseLink(argc, argv, address, watch) ? address : std::string();
}

bool JoinLinkWatches(int argc, const char* const* argv) {
    std::string address;
    bool watch = false;
    return ParseLink(argc, argv, address, watch) && watch;
}

std::string JoinLinkFor(const std::string& address) { return LINK_PREFIX + address + "/"; }

std::string LinkQuestion(const std::string& address, bool watch) {
    const size_t colon = address.find(':');
    const std::string host = address.substr(0, colon);
    const std::string port = colon == std::string::npos ? std::to_string(DEFAULT_GAME_PORT) : address.substr(colon + 1);
    return std::string("A link asks to ") + (watch ? "watch" : "join") + " the game at " + host + ", port " + port +
           ".\n" + (watch ? "Watch it?" : "Join it?");
}
