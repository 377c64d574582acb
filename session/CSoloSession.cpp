#include "CSoloSession.h"

CSoloSession::CSoloSession(const SessionServices& s)
    : services(s),
      engine(std::make_unique<CGameEngine>(s.timers, s.random, s.events, s.sound, s.settings)),
      server(std::make_unique<CGameServer>(s.random)),
      delivery(std::make_unique<CInProcessDelivery>(*engine, *server)) {
    server->AttachTransport(delivery.get());
    server->HostGame(SESSION_NAME, true, 0, 1, services.settings);
    engine->SetSessionLink(delivery.get());
    engine->SetSolo();
    engine->KeyAction(PlayerAction::TAKE_TABLE, 0);
    engine->StartGame();
}

CSoloSession::~CSoloSession() {
    engine->CloseSession();
    services.Wait(leaveWaitMs);
    server->CloseGame();  // nothing to tell in solo mode; kept for the common order
    // The engine goes first: its timers send through the in-process wire to the server.
    engine->SetSessionLink(nullptr);
    engine.reset();
    server->AttachTransport(nullptr);
    delivery.reset();
    server.reset();
}
