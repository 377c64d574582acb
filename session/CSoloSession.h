#pragma once
#include <memory>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CInProcessDelivery.h"
#include "ISession.h"
#include "SessionServices.h"

// A game alone: the engine and the game server in solo mode, wired in-process (no socket;
// the server's answers arrive inside the engine's own sends). Construction claims table 0
// and starts the game; destruction closes the engine's session, waits the leave wait, and
// lets the server go.
class CSoloSession final : public ISession {
public:
    // The in-process server's session.
    static constexpr const char* SESSION_NAME = "prout";

    explicit CSoloSession(const SessionServices& services);
    ~CSoloSession() override;

    bool Alone() const override { return true; }
    bool KeepsHighScores() const override { return true; }
    bool PausesUnderMenu() const override { return true; }
    bool PausesWhenWindowLeft() const override { return true; }
    CGameEngine* Engine() override { return engine.get(); }
    CGameServer* Server() override { return server.get(); }

private:
    const SessionServices services;
    std::unique_ptr<CGameEngine> engine;
    std::unique_ptr<CGameServer> server;
    std::unique_ptr<CInProcessDelivery> delivery;
};
