#include "CBotClient.h"

CBotClient::CBotClient(const BotConfig& config, ITimerService& timers)
    : seat(config, timers), link(seat.Engine()) {}

CBotClient::~CBotClient() {
    // Closes the link outside any engine entry; nothing reaches the engine afterwards.
    seat.Engine().CloseSession();
    link.Close();
}

bool CBotClient::Join(const std::string& address) {
    CTransportClient* l = &link;
    // The engine answers the server from its first message on, as a joined game does.
    seat.Engine().SetNetworkSession(l, seat.Player().Name(), [l] { l->Close(); });
    state = State::Connecting;
    bool started = link.Connect(address, seat.Player().Name(), [this](ConnectResult result) {
        state = result == ConnectResult::Connected ? State::Playing : State::Failed;
    });
    if (!started) state = State::Failed;
    return started;
}

CBotClient::State CBotClient::GetState() const {
    State s = state;
    if (s == State::Playing && Player().SessionOver()) return State::Over;
    return s;
}
