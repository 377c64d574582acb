/*
 * Searches for game hosts over UDP and, on the host side, builds the replies. Start resolves the
 * target, opens a socket and a wake-up descriptor and launches a thread; Run then sends requests
 * and drains answers in turn, and Stop wakes and joins it before closing both. The thread reads
 * the targets, token and descriptors without a lock, which holds because Start and Stop change
 * them only while no thread runs. Calls to Start and Stop must therefore not overlap.
 */
#include "CHostDiscovery.h"

#include "Ipv6Addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "TextCleaning.h"
#include "WireMessages.h"

namespace {

constexpr char REQUEST_MAGIC[4] = {'M', 'I', 'V', 'Q'};
constexpr char ANSWER_MAGIC[4] = {'M', 'I', 'V', 'A'};
constexpr size_t GUID_TEXT = 38;
constexpr size_t REQUEST_TOKEN_AT = 4 + GUID_TEXT;
constexpr size_t REQUEST_TIME_AT = REQUEST_TOKEN_AT + 4;
constexpr size_t ANSWER_TOKEN_AT = 4;
constexpr size_t ANSWER_TIME_AT = 8;
constexpr size_t ANSWER_INSTANCE_AT = 16;
constexpr size_t ANSWER_PLAYERS_AT = 32;
constexpr size_t ANSWER_NAME_AT = 36;
static_assert(ANSWER_NAME_AT + SESSION_NAME_FIELD == DISCOVERY_DATAGRAM_SIZE);
// An answer claiming a round trip longer than this is not to one of our requests.
constexpr uint64_t MAX_PLAUSIBLE_ROUND_TRIP_US = 60'000'000;

// Writes the low bytes of the value, lowest first, so the datagram is the same whatever the
// machine's byte order.
void PutUint(uint8_t* at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetUint(const uint8_t* at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return v;
}

// A steady clock, so setting the system time during a search cannot bend the measured round trip.
// Its values mean something only to the searcher, which is why the host just echoes them.
uint64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SameTarget(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

sockaddr_in MakeTarget(in_addr_t host, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = host;
    a.sin_port = htons(port);
    return a;
}

}  // namespace

// "example:" and "example:0" keep the default port, ":5000" gives an empty host with port 5000.
// The host is filled in even when the port turns out bad, so look at the result first.
bool ParseHostAddress(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    port = DEFAULT_GAME_PORT;
    if (colon == std::string::npos) return true;
    const std::string digits = text.substr(colon + 1);
    if (digits.empty()) return true;
    // Five digits at most keep stoi within int; 65536 gets past this test and is refused by the
    // next one.
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const int value = std::stoi(digits);
    if (value > 65535) return false;
    if (value != 0) port = static_cast<uint16_t>(value);
    return true;
}

bool IsDiscoveryDatagram(const uint8_t* data, size_t size) {
    // Compares just the three letters shared by requests and answers; the fourth tells them apart
    // and is left to the parsers.
    return data && size >= 4 && std::memcmp(data, REQUEST_MAGIC, 3) == 0;
}

std::vector<uint8_t> BuildDiscoveryRequest(uint32_t token, uint64_t sendTimeUs) {
    std::vector<uint8_t> b(DISCOVERY_DATAGRAM_SIZE, 0);
    std::memcpy(&b[0], REQUEST_MAGIC, 4);
    std::memcpy(&b[4], APPLICATION_GUID, GUID_TEXT);
    PutUint(&b[REQUEST_TOKEN_AT], token, 4);
    PutUint(&b[REQUEST_TIME_AT], sendTimeUs, 8);
    return b;
}

size_t AnswerDiscoveryRequest(const uint8_t* data, size_t size, const SessionDescription& session,
                              uint8_t* out, size_t capacity) {
    static_assert(sizeof(REQUEST_MAGIC) == 4);
    if (!data || size != DISCOVERY_DATAGRAM_SIZE || capacity < DISCOVERY_DATAGRAM_SIZE ||
        std::memcmp(data, REQUEST_MAGIC, 4) != 0 ||
        std::memcmp(data + 4, APPLICATION_GUID, GUID_TEXT) != 0)
        return 0;
    // Clears the whole field area first, so the name ends in a NUL and no stale bytes of the
    // caller's buffer go out.
    std::memset(out, 0, DISCOVERY_DATAGRAM_SIZE);
    std::memcpy(out, ANSWER_MAGIC, 4);
    std::memcpy(out + ANSWER_TOKEN_AT, data + REQUEST_TOKEN_AT, 4);
    std::memcpy(out + ANSWER_TIME_AT, data + REQUEST_TIME_AT, 8);
    std::memcpy(out + ANSWER_INSTANCE_AT, session.instance.data(), session.instance.size());
    PutUint(out + ANSWER_PLAYERS_AT, static_cast<uint32_t>(session.players), 4);
    // Leaves at least one of the 260 bytes zero: a name of 300 bytes is cut to 259. The cut counts
    // bytes, not characters.
    const size_t n = std::min(session.name.size(), SESSION_NAME_FIELD - 1);
    std::memcpy(out + ANSWER_NAME_AT, session.name.data(), n);
    return DISCOVERY_DATAGRAM_SIZE;
}

bool ParseDiscoveryAnswer(const uint8_t* data, size_t size, uint32_t& token, uint64_t& sendTimeUs,
                          SessionDescription& session) {
    if (!data || size != DISCOVERY_DATAGRAM_SIZE || std::memcmp(data, ANSWER_MAGIC, 4) != 0)
        return false;
    token = static_cast<uint32_t>(GetUint(data + ANSWER_TOKEN_AT, 4));
    sendTimeUs = GetUint(data + ANSWER_TIME_AT, 8);
    std::memcpy(session.instance.data(), data + ANSWER_INSTANCE_AT, session.instance.size());
    session.players = static_cast<int32_t>(GetUint(data + ANSWER_PLAYERS_AT, 4));
    const auto* name = reinterpret_cast<const char*>(data + ANSWER_NAME_AT);
    // The sender may have filled the field without a NUL, so the search for one stops at the
    // field's end and the whole field is then taken.
    const auto* nul = static_cast<const char*>(std::memchr(name, 0, SESSION_NAME_FIELD));
    session.name = CleanWireText(std::string(name, nul ? nul : name + SESSION_NAME_FIELD), SESSION_NAME_FIELD - 1);
    return true;
}

// An interval of 0 becomes 1 ms, so the loop in Run has a pause between requests.
CHostDiscovery::CHostDiscovery(uint32_t retryIntervalMs)
    : retryIntervalMs(std::max<uint32_t>(retryIntervalMs, 1)) {}

CHostDiscovery::~CHostDiscovery() { Stop(); }

std::vector<sockaddr_in> CHostDiscovery::BroadcastTargets(uint16_t port) {
    std::vector<sockaddr_in> out{MakeTarget(htonl(INADDR_BROADCAST), port)};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_BROADCAST) ||
            !(i->ifa_flags & IFF_UP) || !i->ifa_broadaddr)
            continue;
        const auto* b = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr);
        if (b->sin_addr.s_addr == 0) continue;
        const sockaddr_in t = MakeTarget(b->sin_addr.s_addr, port);
        // Interfaces on the same subnet share a broadcast address; without this each host there
        // would get the request twice per round.
        if (std::none_of(out.begin(), out.end(), [&](const sockaddr_in& o) { return SameTarget(o, t); }))
            out.push_back(t);
    }
    freeifaddrs(list);
    return out;
}

SearchStart CHostDiscovery::Start(const std::string& address, AnswerCallback onAnswer) {
    // Comes before everything else, as the old thread still reads the fields set below. It also
    // means that a bad address ends the previous search.
    Stop();
    std::string host;
    uint16_t port = DEFAULT_GAME_PORT;
    if (Ipv6Addresses::IsLiteral(address)) return SearchStart::Ipv6;
    if (!ParseHostAddress(address, host, port)) return SearchStart::BadAddress;
    if (host.empty()) {
        targets = BroadcastTargets(port);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return Ipv6Addresses::OnlyIpv6(address) ? SearchStart::Ipv6 : SearchStart::BadAddress;
        // Only the first IPv4 address of a name is searched. The port comes from the typed text,
        // as the lookup was given no service.
        targets = {MakeTarget(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr, port)};
        freeaddrinfo(found);
    }

    socketFd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int on = 1;
    if (socketFd < 0 || wakeFd < 0 ||
        setsockopt(socketFd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        // No thread exists yet, so this just closes whichever of the two descriptors did open.
        Stop();
        return SearchStart::Failed;
    }
    // A fresh token per search makes late answers to an earlier one fail the comparison in
    // ReadAnswers. It is set before the thread starts, which reads it unlocked.
    token = std::random_device{}();
    stopping = false;
    thread = std::thread([this, cb = std::move(onAnswer)] { Run(cb); });
    return SearchStart::Started;
}

void CHostDiscovery::Stop() {
    if (thread.joinable()) {
        // The flag must be set before the write: the thread woken by it checks the flag next. The
        // join then waits out a callback in progress, and only after that may the descriptors be
        // closed.
        stopping = true;
        const uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
        thread.join();
    }
    if (socketFd >= 0) close(socketFd);
    if (wakeFd >= 0) close(wakeFd);
    socketFd = wakeFd = -1;
}

void CHostDiscovery::SendRequests() {
    const std::vector<uint8_t> request = BuildDiscoveryRequest(token, NowUs());
    for (const sockaddr_in& t : targets) {
        // Failures (no route for the all-ones broadcast, say) only mean that target is out.
        (void)sendto(socketFd, request.data(), request.size(), 0,
                     reinterpret_cast<const sockaddr*>(&t), sizeof t);
    }
}

void CHostDiscovery::ReadAnswers(const AnswerCallback& onAnswer) {
    // One byte more than a valid datagram: a longer one is cut to 297 bytes and fails the size
    // check, where an exact buffer would make it look valid.
    uint8_t buffer[DISCOVERY_DATAGRAM_SIZE + 1];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = recvfrom(socketFd, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromSize);
        // The socket is non-blocking, so this is the normal way out once the queue is empty.
        if (n < 0) return;
        uint32_t answerToken = 0;
        uint64_t sentUs = 0;
        HostAnswer answer;
        if (!ParseDiscoveryAnswer(buffer, static_cast<size_t>(n), answerToken, sentUs, answer.session) ||
            answerToken != token)
            continue;
        const uint64_t now = NowUs();
        // The first test guards the unsigned subtraction, which would wrap if the echoed time lay
        // ahead of the clock.
        if (sentUs > now || now - sentUs > MAX_PLAUSIBLE_ROUND_TRIP_US) continue;
        // Rounds to the nearest millisecond: 1499 us gives 1, 1500 us gives 2.
        answer.pingMs = static_cast<uint32_t>((now - sentUs + 500) / 1000);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        answer.address = std::string(text) + ":" + std::to_string(ntohs(from.sin_port));
        if (onAnswer && !stopping) onAnswer(answer);
    }
}

void CHostDiscovery::Run(AnswerCallback onAnswer) {
    using Clock = std::chrono::steady_clock;
    // Already due, so the first request goes out without waiting for an interval.
    auto nextSend = Clock::now();
    while (!stopping) {
        const auto now = Clock::now();
        if (now >= nextSend) {
            SendRequests();
            nextSend = now + std::chrono::milliseconds(retryIntervalMs);
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextSend - Clock::now()).count();
        pollfd fds[2] = {{socketFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The cast above drops fractions, so 0.9 ms left would be a wait of 0 and the loop would
        // spin until the send time; the extra millisecond prevents that. The wake descriptor needs
        // no reading, since it is signalled only when the loop is to end.
        poll(fds, 2, static_cast<int>(std::max<int64_t>(wait, 0)) + 1);
        if (fds[0].revents & POLLIN) ReadAnswers(onAnswer);
    }
}
