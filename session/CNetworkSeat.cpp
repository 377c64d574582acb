#include "CNetworkSeat.h"

CNetworkSeat::CNetworkSeat(const SessionServices& services, const std::string& name)
    : playerName(name),
      engine(std::make_unique<CGameEngine>(services.timers, services.random, services.events,
                                           services.sound, services.settings)),
      client(std::make_unique<CTransportClient>(*engine)) {
    Attach();
}

void CNetworkSeat::Attach() {
    CTransportClient* link = client.get();
    // The engine keeps a raw client pointer, here and in the close callback, so its session must
    // be closed before the client is destroyed.
    engine->SetNetworkSession(link, playerName, [link] { link->Close(); });
}

void CNetworkSeat::Connected(const std::string& name) {
    // The engine has been answering the server since the connect: what it heard (its id,
    // the table count, that it watches) stays, only the name it plays under changes.
    playerName = name;
    engine->SetPlayerName(name);
}

CNetworkSeat::~CNetworkSeat() {
    Leave();
    // The client first: its thread delivers to the engine until it is gone.
    client.reset();
    engine.reset();
}

bool CNetworkSeat::Connect(const std::string& address, CTransportClient::ConnectCallback done,
                           bool watch) {
    // Calling an empty std::function throws, so a missing callback becomes one that does nothing.
    if (!done)
        done = [](ConnectResult) {};
    return client->Connect(address, playerName, std::move(done), watch);
}

void CNetworkSeat::Leave() {
    engine->CloseSession();
}
