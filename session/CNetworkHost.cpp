/*
 * Assembles a game server with its limits, sudden death, optional local hub and transport, then
 * hosts at once. The transport comes from a factory that the server calls, which also notes a
 * plain pointer to it; that pointer being null is what not hosting means to the rest of the class.
 * Once hosting works, a timer checks for silent seats and the port mapping may start. Close takes
 * it all down, the parts that use the server first.
 */
#include "CNetworkHost.h"

#include <algorithm>
#include <string>

#include "CLocalSeatsTransport.h"
#include "GameEvents.h"
#include "Ipv6Addresses.h"

CNetworkHost::CNetworkHost(const SessionServices& services, const std::string& sessionName,
                           int32_t port, int32_t tableCount, bool localSeats) {
    // A reporter given by the services wins; otherwise one is made from the settings, and with
    // neither the server gets a null pointer.
    if (!services.reporter && services.settings)
        reporter = std::make_unique<CGameReporter>(*services.settings);
    server = std::make_unique<CGameServer>(services.random,
                                           services.reporter ? services.reporter : reporter.get());
    if (services.settings) {
        // How many may watch a game this program hosts (the settings' MaxWatchers).
        ServerLimits limits;
        // A setting of 40 becomes MAX_WATCHERS_LIMIT, 16, and -3 becomes 0; without the setting
        // the default passes through the same clamp.
        limits.maxWatchers = std::clamp(services.settings->GetInt(MAX_WATCHERS_KEY, limits.maxWatchers), 0,
                                        MAX_WATCHERS_LIMIT);
        limits.earnedCastsOnly = services.settings->GetInt(EARNED_CASTS_KEY, 1) != 0;
        server->SetLimits(limits);
    }
    // Negative settings count as 0, which leaves the announcer unset.
    const int32_t suddenDeathSeconds =
        services.settings ? std::max(0, services.settings->GetInt(SUDDEN_DEATH_KEY, 0)) : 0;
    if (suddenDeathSeconds > 0) server->SetAnnouncer(ANNOUNCER);
    suddenDeath = std::make_unique<CSuddenDeath>(
        *server, services.timers, SuddenDeathRules::FromSeconds(suddenDeathSeconds, 0));
    const TransportLimits limits =
        services.transportLimits ? *services.transportLimits : TransportLimits{};
    if (localSeats) {
        localHub = std::make_unique<CLocalHub>(*server, CLocalSeatsTransport::FIRST_LOCAL_ID);
        localPumps = std::make_unique<CTimerGroup>(services.timers);
        // On the timer thread, where the local engines' own timers run: no engine is ever
        // entered from inside another's send.
        localHub->SetWake([this] { localPumps->Start(0, 1, false, [this](TimerId, intptr_t) { localHub->Pump(); }); });
    }
    server->SetTransportFactory([this, limits](IServerHandler& handler, const std::string& name,
                                               int32_t p) -> std::unique_ptr<IServerTransport> {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, name, p, limits);
        // Noted before t is moved into the wrapper below, and null when opening failed. The server
        // owns the object, so this pointer is good only while it hosts.
        transport = t.get();
        if (!t || !localHub) return t;
        return std::make_unique<CLocalSeatsTransport>(std::move(t), *localHub);
    });
    // The players' last messages get their moment before the game is released.
    server->SetCloseWait([services](uint32_t ms) { services.Wait(ms); });
    // Hosting can fail after the factory has noted a transport, so the pointer is cleared to make
    // Hosting() false. No seat timer or mapper exists then.
    if (server->HostGame(sessionName, false, port, tableCount, services.settings) < 0) {
        transport = nullptr;
        return;
    }
    seatWatch = std::make_unique<CTimerGroup>(services.timers);
    seatWatch->Start(SEAT_CHECK_MS, SEAT_CHECK_MS, true, [this](TimerId, intptr_t) { server->CheckSilentSeats(); });
    events = &services.events;
    if (Ipv6Addresses::MachineHasOnlyIpv6()) {
        // The transport listens on IPv4 alone, and no router can map what is not there.
        events->RaiseTextEvent({Code(TextEventKind::UNREACHABLE), 0, 0, ""});
        // Remembered so that a later MapPort call does nothing either.
        onlyIpv6 = true;
        return;
    }
    if (services.portMapper) MapPort(services.portMapper);
}

void CNetworkHost::MapPort(const std::function<std::unique_ptr<CPortMapper>()>& make) {
    // An existing mapper also stops the call, so the gateway is asked once at most, and after
    // Close the null transport does.
    if (!transport || onlyIpv6 || mapper || !make) return;
    mapper = make();
    IEventSink* events = this->events;
    // The callback runs on the mapper's thread, so it gets copies of the port text and the sink
    // pointer and touches neither this object nor the transport.
    const std::string ownPort = std::to_string(transport->Port());
    mapper->Start(transport->Port(), [events, ownPort](const CPortMapper::Result& r) {
        TextEventRecord text;
        if (r.outcome == CPortMapper::Outcome::Mapped) {
            text.kind = Code(TextEventKind::SHARE_ADDRESS);
            text.text = r.externalAddress + ":" + std::to_string(r.externalPort);
        } else if (r.outcome == CPortMapper::Outcome::SharedAddress) {
            text.kind = Code(TextEventKind::UNREACHABLE);
            text.text = r.externalAddress;
        } else {
            text.kind = Code(TextEventKind::LOCAL_ONLY);
            text.text = r.detail;
        }
        events->RaiseTextEvent(text);
        // The local address is told as a second event whatever the outcome was, as long as the
        // mapper found one.
        if (!r.localAddress.empty())
            events->RaiseTextEvent({Code(TextEventKind::LAN_ADDRESS), 0, 0, r.localAddress + ":" + ownPort});
    });
}

CNetworkHost::~CNetworkHost() {
    Close();
}

void CNetworkHost::Close() {
    // The seat timer and sudden death both work on the server, so they end before the game closes.
    // SuddenDeath() must not be called from here on, as its pointer is empty.
    seatWatch.reset();
    suddenDeath.reset();
    if (mapper) mapper->Stop();
    server->CloseGame();
    transport = nullptr;
    // The wake goes before the timers, so that a late send cannot start a new delivery. The hub
    // itself stays until destruction for local engines that still have to leave it.
    if (localHub) {
        // What the local players still send stays in the hub, heard by nobody.
        localHub->SetWake({});
        localPumps->Close();
    }
}

std::string CNetworkHost::LocalAddress() const {
    return transport ? transport->LocalAddress() : "";
}

uint16_t CNetworkHost::Port() const {
    return transport ? transport->Port() : 0;
}
