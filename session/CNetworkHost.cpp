#include "CNetworkHost.h"

#include <algorithm>
#include <string>

#include "GameEvents.h"

CNetworkHost::CNetworkHost(const SessionServices& services, const std::string& sessionName,
                           int32_t port, int32_t tableCount) {
    if (!services.reporter && services.settings)
        reporter = std::make_unique<CGameReporter>(*services.settings);
    server = std::make_unique<CGameServer>(services.random,
                                           services.reporter ? services.reporter : reporter.get());
    if (services.settings) {
        // How many may watch a game this program hosts (the settings' MaxWatchers).
        ServerLimits limits;
        limits.maxWatchers = std::clamp(services.settings->GetInt(MAX_WATCHERS_KEY, limits.maxWatchers), 0,
                                        MAX_WATCHERS_LIMIT);
        server->SetLimits(limits);
    }
    const int32_t suddenDeathSeconds =
        services.settings ? std::max(0, services.settings->GetInt(SUDDEN_DEATH_KEY, 0)) : 0;
    if (suddenDeathSeconds > 0) server->SetAnnouncer(ANNOUNCER);
    suddenDeath = std::make_unique<CSuddenDeath>(
        *server, services.timers, SuddenDeathRules::FromSeconds(suddenDeathSeconds, 0));
    const TransportLimits limits =
        services.transportLimits ? *services.transportLimits : TransportLimits{};
    server->SetTransportFactory([this, limits](IServerHandler& handler, const std::string& name,
                                               int32_t p) {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, name, p, limits);
        transport = t.get();
        return std::unique_ptr<IServerTransport>(std::move(t));
    });
    // The players' last messages get their moment before the game is released.
    server->SetCloseWait([services](uint32_t ms) { services.Wait(ms); });
    if (server->HostGame(sessionName, false, port, tableCount, services.settings) < 0) {
        transport = nullptr;
        return;
    }
    seatWatch = std::make_unique<CTimerGroup>(services.timers);
    seatWatch->Start(SEAT_CHECK_MS, SEAT_CHECK_MS, true, [this](TimerId, intptr_t) { server->CheckSilentSeats(); });
    if (!services.portMapper) return;
    mapper = services.portMapper();
    IEventSink* events = &services.events;
    mapper->Start(transport->Port(), [events](const CPortMapper::Result& r) {
        TextEventRecord text;
        if (r.outcome == CPortMapper::Outcome::Mapped) {
            text.kind = Code(TextEventKind::SHARE_ADDRESS);
            text.text = r.externalAddress + ":" + std::to_string(r.externalPort);
        } else {
            text.kind = Code(TextEventKind::LOCAL_ONLY);
            text.text = r.detail;
        }
        events->RaiseTextEvent(text);
    });
}

CNetworkHost::~CNetworkHost() {
    seatWatch.reset();
    suddenDeath.reset();
    if (mapper) mapper->Stop();
    server->CloseGame();
    transport = nullptr;
}

std::string CNetworkHost::LocalAddress() const {
    return transport ? transport->LocalAddress() : "";
}

uint16_t CNetworkHost::Port() const {
    return transport ? transport->Port() : 0;
}
