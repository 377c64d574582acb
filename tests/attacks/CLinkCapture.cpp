// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLinkCapture.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CLinkCapture::CLinkCapture(const std::string& interface) {
    fd = socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));  // the IP packet, link header gone
    if (fd < 0) return;
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(ETH_P_IP);
    at.sll_ifindex = static_cast<int>(if_nametoindex(interface.c_str()));
    if (at.sll_ifindex == 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        close(fd);
        fd = -1;
        return;
    }
    thread = std::thread([this] {
        uint8_t packet[2048];
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) != 1) continue;
            const ssize_t n = recv(fd, packet, sizeof packet, 0);
            if (n < static_cast<ssize_t>(sizeof(iphdr) + sizeof(udphdr))) continue;
            const auto* ip = reinterpret_cast<const iphdr*>(packet);
            const size_t header = ip->ihl * 4u;
            if (ip->protocol != IPPROTO_UDP || static_cast<size_t>(n) < header + sizeof(udphdr)) continue;
            std::lock_guard<std::mutex> guard(mutex);
            payloads.emplace_back(packet + header + sizeof(udphdr), packet + n);
        }
    });
}

CLinkCapture::~CLinkCapture() {
    stop = true;
    if (thread.joinable()) thread.join();
    if (fd >= 0) close(fd);
}

std::vector<std::vector<uint8_t>> CLinkCapture::Payloads() const {
    std::lock_guard<std::mutex> guard(mutex);
    return payloads;
}
