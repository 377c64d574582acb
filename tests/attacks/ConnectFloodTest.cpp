// SPDX-License-Identifier: GPL-3.0-or-later
// The attack runs' connect is one ENet takes for a client's: a host answers it with the
// verify that starts a handshake, and our guard reads it as a connect. No root needed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CConnectFlood.h"
#include "CEnetHostThread.h"
#include "CHandshakeCookie.h"

namespace {

TEST(ConnectFloodTest, ARealEnetHostAnswersTheFloodsConnectWithItsVerify) {
    const std::vector<uint8_t> connect = CConnectFlood::EnetConnect(0x1234ABCD);
    uint32_t data = 1, id = 0;
    ASSERT_TRUE(ReadEnetConnect(connect.data(), connect.size(), data, id));
    EXPECT_EQ(data, 0u);
    EXPECT_EQ(id, 0x1234ABCDu);

    CEnetHostThread initialise;  // ENet's global set-up
    ENetAddress at{};
    enet_address_set_host(&at, "127.0.0.1");
    at.port = 0;
    ENetHost* host = enet_host_create(&at, 4, 2, 0, 0);
    ASSERT_NE(host, nullptr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof to;
    ASSERT_EQ(getsockname(host->socket, reinterpret_cast<sockaddr*>(&to), &length), 0);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(sendto(fd, connect.data(), connect.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(connect.size()));
    ENetEvent event;
    uint8_t answer[1500];
    ssize_t n = -1;
    for (int i = 0; i < 200 && n < 0; ++i) {
        enet_host_service(host, &event, 50);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) == 1) n = recv(fd, answer, sizeof answer, 0);
    }
    ASSERT_GT(n, 4) << "no answer";
    // The answer's first command (after the peer word and sent time) is the verify.
    const size_t headerSize = (ntohs(*reinterpret_cast<uint16_t*>(answer)) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    EXPECT_EQ(answer[headerSize] & ENET_PROTOCOL_COMMAND_MASK, ENET_PROTOCOL_COMMAND_VERIFY_CONNECT);
    EXPECT_EQ(host->peers[0].state, ENET_PEER_STATE_ACKNOWLEDGING_CONNECT);
    close(fd);
    enet_host_destroy(host);
}

}  // namespace
