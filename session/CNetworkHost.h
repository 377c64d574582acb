#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CGameReporter.h"
#include "CGameServer.h"
#include "CLocalHub.h"
#include "CPortMapper.h"
#include "CSuddenDeath.h"
#include "CTimerGroup.h"
#include "CTransportServer.h"
#include "SessionServices.h"

// A hosted game's server side: the game server on an ENet server, reported to the online
// games list when the settings ask for it, its port forwarded by the home gateway when one
// answers (when the services give a port mapper). Made by the hosted and the server-only
// sessions. Construction hosts at once; destruction takes the port mapping down and closes
// the game (GM_STOP to every player, the grace wait, then the transport). What the gateway
// said reaches the services' event sink as a text event (SHARE_ADDRESS or LOCAL_ONLY, the
// latter with why in its text), from the mapper's thread. Owner's thread only; the server
// handles its players on the transport's thread.
//
// With local seats, engines of this process (a dedicated server's bots) sit at the game
// through LocalSeats(), a hub beside the network transport: no socket, no connection, the
// same messages; its deliveries run on the services' timer thread. They leave the hub
// (CloseSession, whose close is LocalSeats()->Leave) after Close() and before destruction.
class CNetworkHost {
public:
    // The setting that caps a hosted game's watchers (ServerLimits' default when absent).
    // The transport takes 32 peers: 16 tables and at most 16 watchers.
    static constexpr const char* MAX_WATCHERS_KEY = "MaxWatchers";
    static constexpr int32_t MAX_WATCHERS_LIMIT = 16;
    // 0 lets through casts of spells the server never dealt (a test's hand-made spell
    // pieces); 1, the default, drops them.
    static constexpr const char* EARNED_CASTS_KEY = "EarnedCastsOnly";
    // Seconds of a round before sudden death begins; 0 (the default) keeps the rounds of a
    // hosted game to their old rules.
    static constexpr const char* SUDDEN_DEATH_KEY = "SuddenDeath";
    static constexpr const char* ANNOUNCER = "Server";  // who tells of sudden death in the chat

    // `port` 0 = the game's default port, ANY_FREE_PORT = one the system picks.
    CNetworkHost(const SessionServices& services, const std::string& sessionName, int32_t port,
                 int32_t tableCount, bool localSeats = false);
    ~CNetworkHost();  // Close()
    CNetworkHost(const CNetworkHost&) = delete;
    CNetworkHost& operator=(const CNetworkHost&) = delete;

    // False when the port could not be had: nobody can reach this game.
    bool Hosting() const { return transport != nullptr; }
    // Where a client on this machine connects ("127.0.0.1:<port>"); "" when not hosting.
    std::string LocalAddress() const;
    uint16_t Port() const;
    CGameServer& Server() { return *server; }
    CSuddenDeath& SuddenDeath() { return *suddenDeath; }
    // Asks the home gateway to forward the port, once, with a mapper `make` makes (done at
    // construction when the services give a mapper; a dedicated server asks once every room
    // holds its port, so that no mapper's socket takes a room's port). Nothing when not
    // hosting or on a machine with IPv6 alone.
    void MapPort(const std::function<std::unique_ptr<CPortMapper>()>& make);
    // Where this process's own engines join; nullptr without local seats.
    CLocalHub* LocalSeats() { return localHub.get(); }
    // Closes the game (GM_STOP to every player, local ones included, the grace wait, the
    // transport released); nothing reaches a local player afterwards. Idempotent.
    void Close();

private:
    std::unique_ptr<CGameReporter> reporter;  // only with settings to read the list server from
    std::unique_ptr<CGameServer> server;
    std::unique_ptr<CLocalHub> localHub;     // after the server: goes first
    std::unique_ptr<CTimerGroup> localPumps;  // the hub's deliveries to come
    CTransportServer* transport = nullptr;  // owned by the server while it hosts
    std::unique_ptr<CPortMapper> mapper;  // once asked for
    IEventSink* events = nullptr;  // the services': what the gateway said goes there
    bool onlyIpv6 = false;
    std::unique_ptr<CSuddenDeath> suddenDeath;  // goes before the server
    // Asks the server a few times a second for seats gone silent; goes before the server.
    std::unique_ptr<CTimerGroup> seatWatch;
    static constexpr uint32_t SEAT_CHECK_MS = 500;
};
