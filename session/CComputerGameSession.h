#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CBotSeat.h"
#include "CGameEngine.h"
#include "CGameServer.h"
#include "CLocalHub.h"
#include "CSuddenDeath.h"
#include "CTimerGroup.h"
#include "ISession.h"
#include "SessionServices.h"

// A game against the computer: a person and 1..15 computer players, all in this process,
// no port opened. The game server runs as a host's does and the messages go through a
// CLocalHub, so rounds go as in a hosted game: everyone is seated as they arrive, the
// person starts each round (StartRound, the launch button), the last one standing wins.
// The menu holds everybody's tables still (Pause), bots included, since nobody else waits.
// With no person's name, the bots play alone (headless rounds, benchmarks). Rounds go into
// sudden death after `suddenDeathMs` of game time (0: never), so that strong bots end them.
//
// Threads: the engines' timers, the bots' key presses and the hub's deliveries all run on
// the services' timer thread; the person's keys come from the window thread. Construction,
// destruction and the calls here come from the owner's thread.
class CComputerGameSession final : public ISession {
public:
    static constexpr const char* SESSION_NAME = "Mivara";
    static constexpr int MAX_OPPONENTS = 15;
    static constexpr const char* ANNOUNCER = "Server";  // the game's own voice in the chat

    CComputerGameSession(const SessionServices& services, const std::string& playerName,
                         const std::vector<BotConfig>& bots,
                         uint32_t suddenDeathMs = SuddenDeathRules::DEFAULT_AFTER_MS);
    ~CComputerGameSession() override;

    bool LaunchStartsRounds() const override { return true; }
    void StartRound() override { server.StartRound(); }
    bool WithOthers() const override { return true; }
    bool Watching() const override { return person && person->Watching(); }
    void TakeTable() override {
        if (person) person->TakeFreeTable();
    }
    bool SaysGoodbye() const override { return true; }
    CGameEngine* Engine() override { return person.get(); }
    CGameServer* Server() override { return &server; }
    bool PausesUnderMenu() const override { return true; }
    void Pause(bool paused) override;
    // The bots' round ends and the next round starts for everybody.
    bool RestartRound() override;
    bool OffersRetry() const override { return true; }

    CLocalHub& Hub() { return hub; }
    size_t BotCount() const { return bots.size(); }
    CBotPlayer& Bot(size_t i) { return bots[i]->Player(); }
    CGameEngine& BotEngine(size_t i) { return bots[i]->Engine(); }
    int32_t BotId(size_t i) const { return botIds[i]; }
    int32_t PersonId() const { return personId; }
    CSuddenDeath& SuddenDeath() { return *suddenDeath; }

private:
    const SessionServices services;
    CTimerGroup pumps{services.timers};  // the hub's deliveries to come
    CGameServer server;
    CLocalHub hub;
    std::unique_ptr<CSuddenDeath> suddenDeath;
    std::unique_ptr<CGameEngine> person;
    int32_t personId = 0;
    std::vector<std::unique_ptr<CBotSeat>> bots;
    std::vector<int32_t> botIds;
};
