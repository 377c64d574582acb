// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bare ENet yardstick the network benchmarks compare the game against: two hosts on
// 127.0.0.1, an echo thread sleeping in enet_host_service until a packet comes, and the
// caller's thread sending one reliable packet and sleeping the same way for its echo.
// No queues, no locks, no game: one hop is half a round trip.
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

class CEnetPingPong {
public:
    CEnetPingPong() {
        if (enet_initialize() != 0) return;
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        server = enet_host_create(&any, 1, 2, 0, 0);
        client = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!server || !client) return;
        ENetAddress bound{};
        enet_socket_get_address(server->socket, &bound);
        echo = std::thread([this] { Echo(); });

        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = bound.port;
        peer = enet_host_connect(client, &to, 2, 0);
        const auto connectBy = Clock::now() + std::chrono::seconds(10);
        ENetEvent e;
        while (peer && Clock::now() < connectBy) {
            if (enet_host_service(client, &e, 100) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
                break;
            }
        }
    }

    ~CEnetPingPong() {
        if (peer) enet_peer_disconnect_now(peer, 0);
        if (client) enet_host_destroy(client);
        stop = true;
        if (echo.joinable()) echo.join();
        if (server) enet_host_destroy(server);
    }

    CEnetPingPong(const CEnetPingPong&) = delete;
    CEnetPingPong& operator=(const CEnetPingPong&) = delete;

    bool Connected() const { return connected; }

    // One `size`-byte packet there and back, in microseconds; negative when no echo came.
    double RoundTripUs(size_t size = 32) {
        if (!connected || size == 0 || size > sizeof message) return -1;
        const auto start = Clock::now();
        enet_peer_send(peer, 0, enet_packet_create(message, size, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        for (;;) {
            ENetEvent e;
            const int r = enet_host_service(client, &e, 1000);
            if (r > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(e.packet);
                return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            }
            if (r < 0 || Clock::now() - start > std::chrono::seconds(5)) return -1;
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    void Echo() {
        while (!stop) {
            ENetEvent e;
            if (enet_host_service(server, &e, 100) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_peer_send(e.peer, 0, enet_packet_create(e.packet->data, e.packet->dataLength,
                                                             ENET_PACKET_FLAG_RELIABLE));
                enet_packet_destroy(e.packet);
                enet_host_flush(server);
            }
        }
    }

    bool connected = false;
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* peer = nullptr;
    std::atomic<bool> stop{false};
    std::thread echo;
    uint8_t message[64] = {6};  // a game message's type byte first
};
