// SPDX-License-Identifier: GPL-3.0-or-later
// The cookie and the rules that decide which connects may have one of ENet's peer slots.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CEnetHostThread.h"
#include "CHandshakeGuard.h"

namespace {

// Checks a cookie tied to one address and port, the reader that picks a connect out of a raw ENet
// datagram, and the guard that admits or drops connects. Time is passed in as milliseconds, so no
// test has to wait for a period or a hold to run out. Each guard has its own cookie object, and a
// value counts only with the object that made it, so proofs are taken from guard.Cookie(). A guard
// remembers earlier Admit calls, which makes their order part of a test.
constexpr uint32_t HOST = 0x0100007f;  // 127.0.0.1 in network order
constexpr uint16_t PORT = 40000;

TEST(HandshakeCookieTest, IsBoundToTheAddressAndPortAndLastsTwoPeriods) {
    CHandshakeCookie cookie;
    // Five milliseconds past a multiple of the period: a cookie given in period 10 still holds in
    // period 11 and fails in period 12.
    const uint64_t t = 10 * CHandshakeCookie::PERIOD_MS + 5;
    const uint32_t given = cookie.For(HOST, PORT, t);
    EXPECT_TRUE(cookie.Valid(HOST, PORT, given, t));
    EXPECT_TRUE(cookie.Valid(HOST, PORT, given, t + CHandshakeCookie::PERIOD_MS));
    EXPECT_FALSE(cookie.Valid(HOST, PORT, given, t + 2 * CHandshakeCookie::PERIOD_MS));
    EXPECT_FALSE(cookie.Valid(HOST, PORT + 1, given, t));
    EXPECT_FALSE(cookie.Valid(HOST + 1, PORT, given, t));
    EXPECT_FALSE(cookie.Valid(HOST, PORT, given ^ 1, t));
    EXPECT_FALSE(CHandshakeCookie().Valid(HOST, PORT, given, t));  // another server's key
}

TEST(HandshakeCookieTest, DatagramsRoundTripAndTheAnswerIsNoLargerThanTheRequest) {
    const std::vector<uint8_t> request = CHandshakeCookie::BuildRequest(0xA1B2C3D4);
    const std::vector<uint8_t> answer = CHandshakeCookie::BuildAnswer(0xA1B2C3D4, 77);
    // Answering must not send out more bytes than came in, or requests could be used to multiply
    // traffic.
    EXPECT_LE(answer.size(), request.size());
    uint32_t nonce = 0, value = 0;
    ASSERT_TRUE(CHandshakeCookie::ParseRequest(request.data(), request.size(), nonce));
    EXPECT_EQ(nonce, 0xA1B2C3D4u);
    ASSERT_TRUE(CHandshakeCookie::ParseAnswer(answer.data(), answer.size(), nonce, value));
    EXPECT_EQ(value, 77u);
    // Neither kind of datagram may pass for the other, and a request one byte short is no request.
    EXPECT_FALSE(CHandshakeCookie::ParseAnswer(request.data(), request.size(), nonce, value));
    EXPECT_FALSE(CHandshakeCookie::ParseRequest(answer.data(), answer.size(), nonce));
    EXPECT_FALSE(CHandshakeCookie::ParseRequest(request.data(), request.size() - 1, nonce));
}

// What a real ENet client sends when it connects, caught on a plain UDP socket.
TEST(HandshakeCookieTest, ReadsTheDataOfARealEnetConnect) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // The zeroed port let bind pick a free one; this reads back which.
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length), 0);
    CEnetHostThread initialise;  // ENet's global set-up
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    // ENet keeps the port in host byte order, unlike sockaddr_in.
    to.port = ntohs(at.sin_port);
    ENetPeer* peer = enet_host_connect(client, &to, 2, 0xC0FFEE42);
    ASSERT_NE(peer, nullptr);
    // enet_host_connect only queues the connect. Without the flush nothing leaves, and the
    // blocking recv below would wait forever.
    enet_host_flush(client);
    uint8_t datagram[1500];
    const ssize_t n = recv(fd, datagram, sizeof datagram, 0);
    ASSERT_GT(n, 0);
    uint32_t data = 0, id = 0;
    ASSERT_TRUE(ReadEnetConnect(datagram, static_cast<size_t>(n), data, id));
    EXPECT_EQ(data, 0xC0FFEE42u);
    EXPECT_EQ(id, peer->connectID);
    // Nothing at all, less than ENet's four-byte header, and a connect that lacks its last byte.
    for (size_t cut : {size_t{0}, size_t{2}, static_cast<size_t>(n) - 1})
        EXPECT_FALSE(ReadEnetConnect(datagram, cut, data, id)) << cut;
    // A connect carries peer id 0xFFF, with its low byte here; the flip makes it 0xFFE.
    datagram[1] ^= 1;  // another peer id: a datagram of a connection, not a connect
    EXPECT_FALSE(ReadEnetConnect(datagram, static_cast<size_t>(n), data, id));
    enet_host_destroy(client);
    close(fd);
}

struct AdmitCase {
    const char* why;
    CHandshakeGuard::Load load;
    bool withCookie;
    bool admitted;
};

TEST(HandshakeGuardTest, AdmitsByCookieAddressBudgetAndSlotsKeptForRejoins) {
    TransportLimits limits;
    // An address with 4 pending has used its budget and needs a cookie; 16 pending in all asks
    // everybody for one. A cookie does not open kept slots: with 2 free and 2 kept, only the row
    // whose last load field is true gets in.
    limits.pendingPerAddress = 4;
    limits.cookieThreshold = 16;
    const AdmitCase cases[] = {
        {"a quiet server", {0, 0, 30, 0, false}, false, true},
        {"an address with its budget used", {4, 4, 30, 0, false}, false, false},
        {"... that proves itself", {4, 4, 30, 0, false}, true, true},
        {"the last free slots kept for a rejoin", {1, 1, 2, 2, false}, true, false},
        {"... taken from where the broken link came", {1, 1, 2, 2, true}, false, true},
        {"pending piled up: everybody must prove itself", {16, 0, 30, 0, false}, false, false},
    };
    for (const AdmitCase& c : cases) {
        // A fresh guard for each row, so that one row's connects do not count in the next.
        CHandshakeGuard guard(limits);
        // The proof travels as the connect's data; 0 stands for none.
        const uint32_t data = c.withCookie ? guard.Cookie().For(HOST, PORT, 1000) : 0;
        EXPECT_EQ(guard.Admit(HOST, PORT, data, c.load, 1000), c.admitted) << c.why;
    }
}

TEST(HandshakeGuardTest, TheCookieStaysOnWhileUnprovenConnectsPourInAndGoesOffAfter) {
    TransportLimits limits;
    limits.cookieThreshold = 16;
    limits.cookieHoldMs = 5000;
    CHandshakeGuard guard(limits);
    // Nothing pending and 30 slots free, so only the rate of connects can switch the cookie on.
    const CHandshakeGuard::Load calm{0, 0, 30, 0, false};
    uint64_t now = 1000;
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(guard.Admit(HOST + i, PORT, 0, calm, now)) << i;
    EXPECT_FALSE(guard.CookieOn(now));
    // The sixteenth in one second switches it on, for this one and every one after.
    EXPECT_FALSE(guard.Admit(HOST + 15, PORT, 0, calm, now));
    EXPECT_TRUE(guard.CookieAsked(calm, now));
    EXPECT_TRUE(guard.Admit(HOST, PORT, guard.Cookie().For(HOST, PORT, now), calm, now));
    // A flood that goes on keeps it on; once it stops, it goes off after the hold.
    for (int s = 1; s <= 10; ++s)
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(guard.Admit(HOST + i, PORT, 0, calm, now + s * 1000));
    // Now the time of the last refused connect, 1000 + 10000 = 11000. The hold runs from there:
    // still on at 15999, off at 16000.
    now += 10 * 1000;
    EXPECT_TRUE(guard.CookieOn(now + limits.cookieHoldMs - 1));
    EXPECT_TRUE(guard.Admit(HOST, PORT, 0, calm, now + limits.cookieHoldMs));
    // The sixteenth connect, then ten seconds of 20 each: 1 + 200.
    EXPECT_EQ(guard.Dropped(), 201u);
}

TEST(HandshakeGuardTest, ZeroThresholdNeverSwitchesTheCookieOn) {
    TransportLimits limits;
    limits.cookieThreshold = 0;
    CHandshakeGuard guard(limits);
    // Both the 50 pending and the 100 connects in one millisecond would pass the threshold of 16
    // used above.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(guard.Admit(HOST + i, PORT, 0, {50, 0, 30, 0, false}, 1000));
    EXPECT_FALSE(guard.CookieOn(1000));
}

}  // namespace
