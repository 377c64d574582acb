#include "CComputerGameSession.h"

#include "CNetworkHost.h"

CComputerGameSession::CComputerGameSession(const SessionServices& s, const std::string& playerName,
                                           const std::vector<BotConfig>& configs,
                                           uint32_t suddenDeathMs)
    : services(s), server(s.random), hub(server) {
    // Every delivery runs on the timer thread, where the engines' own timers run: no engine
    // is ever entered from inside another's send.
    hub.SetWake([this] { pumps.Start(0, 1, false, [this](TimerId, intptr_t) { hub.Pump(); }); });
    server.SetCloseWait([](uint32_t) {});  // nothing on a wire to wait for
    // The server's limits count the game's own time (the manual clock's in headless rounds).
    ITimerService* timers = &s.timers;
    server.SetClock([timers] { return timers->NowMs(); });
    server.AttachTransport(&hub);
    server.SetAnnouncer(ANNOUNCER);
    // Whether only spells the server dealt may be cast is the host's EarnedCastsOnly here too
    // (the end-to-end scripts make their spell blocks by hand).
    if (s.settings) {
        ServerLimits limits;
        limits.earnedCastsOnly = s.settings->GetInt(CNetworkHost::EARNED_CASTS_KEY, 1) != 0;
        server.SetLimits(limits);
    }
    // No settings: a game in one process is never reported to the online list.
    const int tables = static_cast<int>(configs.size()) + (playerName.empty() ? 0 : 1);
    server.HostGame(SESSION_NAME, false, 0, tables, nullptr);
    SuddenDeathRules rules;
    rules.afterMs = suddenDeathMs;
    suddenDeath = std::make_unique<CSuddenDeath>(server, s.timers, rules);
    if (!playerName.empty()) {
        // The person arrives first and sits at table 0, as a host in its own game.
        person = std::make_unique<CGameEngine>(s.timers, s.random, s.events, s.sound, s.settings);
        CGameEngine* engine = person.get();
        hub.Join(*engine, playerName, &personId,
                 [engine, playerName](ISessionLink* link) { engine->SetNetworkSession(link, playerName); });
    }
    for (const BotConfig& config : configs) {
        auto seat = std::make_unique<CBotSeat>(config, s.timers);
        int32_t id = 0;
        CGameEngine* engine = &seat->Engine();
        hub.Join(*engine, config.name, &id, [engine, &config](ISessionLink* link) {
            engine->SetNetworkSession(link, config.name);
        });
        botIds.push_back(id);
        bots.push_back(std::move(seat));
    }
}

CComputerGameSession::~CComputerGameSession() {
    suddenDeath.reset();
    // The person says goodbye first and has the leave wait, as in a hosted game.
    if (person) person->CloseSession();
    services.Wait(leaveWaitMs);
    // Then the bots: once every engine has closed its session none of them sends again, and
    // only a delivery under way can still ask for the next one.
    for (auto& seat : bots) seat->Engine().CloseSession();
    hub.SetWake({});
    // No delivery runs past this point, and none is due afterwards.
    pumps.Close();
    if (person) hub.Leave(personId);
    for (int32_t id : botIds) hub.Leave(id);
    server.AttachTransport(nullptr);
    bots.clear();
    person.reset();
}

void CComputerGameSession::Pause(bool paused) {
    if (person) {
        if (paused) person->Pause();
        else person->Resume();
    }
    for (auto& seat : bots) seat->Player().SetPaused(paused);
}

bool CComputerGameSession::RestartRound() {
    // The hub keeps the order: every engine hears the end before the new start.
    server.EndRound();
    server.StartRound();
    return true;
}
