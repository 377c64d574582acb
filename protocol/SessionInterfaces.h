// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seams between the engine, the game server and whatever carries their messages:
// in a solo game an in-process link, in a network game the ENet transport.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WireMessages.h"

// Engine side: how a client's messages reach the server. Never blocks on the network.
class ISessionLink {
public:
    virtual ~ISessionLink() = default;
    virtual void SendToServer(const uint8_t* data, size_t size, SendPriority priority) = 0;
};

// What the server is told by its transport. Calls may come from several threads; the
// server serialises them itself.
class IServerHandler {
public:
    virtual ~IServerHandler() = default;
    virtual void OnPlayerArrived(int32_t playerId, const std::string& name) = 0;
    virtual void OnPlayerLeft(int32_t playerId) = 0;
    virtual void OnReceive(int32_t playerId, const uint8_t* data, size_t size) = 0;
    // The player's link went quiet (true) or is heard again (false); the session holds.
    virtual void OnPlayerSilent(int32_t playerId, bool silent) {
        (void)playerId, (void)silent;
    }
    // The link broke without the player leaving. True keeps the player for a rejoin: the
    // transport reports OnPlayerRejoined when it comes back, or OnPlayerLeft when the grace
    // ends. False: the player has left (OnPlayerLeft follows at once).
    virtual bool OnPlayerLost(int32_t playerId) {
        (void)playerId;
        return false;
    }
    virtual void OnPlayerRejoined(int32_t playerId) { (void)playerId; }
    // A client asks to watch under `name` from `address` ("a.b.c.d:port"): asked before it
    // is welcomed; false turns it away.
    virtual bool HasRoomForWatcher(const std::string& name, const std::string& address) {
        (void)name, (void)address;
        return true;
    }
    // The transport turned a client away before it was a player (`name` "" when it never
    // said hello): the game full, no room for a watcher, a rejoin it does not know, no hello.
    virtual void OnRefused(const std::string& address, const std::string& name, const char* why) {
        (void)address, (void)name, (void)why;
    }
    // A watcher arrived. A handler that knows no watchers takes it for a player.
    virtual void OnWatcherArrived(int32_t playerId, const std::string& name) {
        OnPlayerArrived(playerId, name);
    }
};

// Server side: how the server's messages reach its players. Sends never report failure.
class IServerTransport {
public:
    virtual ~IServerTransport() = default;
    virtual void SendTo(int32_t playerId, const uint8_t* data, size_t size,
                        SendPriority priority) = 0;
    virtual void SendToAll(const uint8_t* data, size_t size, SendPriority priority) = 0;
    // Ends a player's connection (its departure is raised as any other); nothing in a solo game.
    virtual void Disconnect(int32_t /*playerId*/) {}
    // The port the session listens on; 0 when it has none (solo) or does not say.
    virtual int32_t BoundPort() const { return 0; }
    // Where a player connects from ("a.b.c.d:port"), for logs; "" when unknown.
    virtual std::string PeerAddress(int32_t /*playerId*/) const { return ""; }
};

// What the engine is told by its link: one received message (type and size not yet
// checked), and the loss of the server in a network game.
class ISessionHandler {
public:
    virtual ~ISessionHandler() = default;
    virtual void OnSessionMessage(const uint8_t* data, size_t size) = 0;
    virtual void OnConnectionLost() {}
    // The link broke and the transport is getting back in; then either restored, or lost.
    virtual void OnLinkInterrupted() {}
    virtual void OnLinkRestored() {}
    // Before OnConnectionLost after a broken link: the messages sent that the server never
    // acknowledged, in the order sent (the last moments before the break may be among them).
    virtual void OnUndelivered(const std::vector<std::vector<uint8_t>>& messages) { (void)messages; }
};
