#include "CBotClient.h"

CBotClient::CBotClient(const BotConfig& config, ITimerService& timers)
    : player(config, timers), link(player.Engine()) {}

CBotClient::~CBotClient() {
    // Closes the link outside any engine entry; nothing reaches the engine afterwards.
    player.Engine().CloseSession();
    link.Close();
}

bool CBotClient::Join(const std::string& address) {
    CTransportClient* l = &link;
    // The engine answers the server from its first message on, as a joined game does.
    player.Connect(l, [l] { l->Close(); });
    state = State::Connecting;
    bool started = link.Connect(address, player.Name(), [this](ConnectResult result) {
        state = result == ConnectResult::Connected ? State::Playing : State::Failed;
    });
    if (!started) state = State::Failed;
    return started;
}

CBotClient::State CBotClient::GetState() const {
    State s = state;
    if (s == State::Playing && player.SessionOver()) return State::Over;
    return s;
}
