/*
 * Joins a bot to a network game: Join opens the session and hands its engine to the player, and
 * GetState refines the connect result with what the player reports.
 */
#include "CBotClient.h"

CBotClient::CBotClient(const BotConfig& config, ITimerService& timers_)
    : timers(timers_), player(config, timers_) {}

CBotClient::~CBotClient() {
    player.Attach(nullptr);
    session.reset();
}

bool CBotClient::Join(const std::string& address) {
    // A failed attempt leaves `session` set, so each client can try only once.
    if (session) return false;
    state = State::Connecting;
    SessionServices services{timers, player.Random(), player, sound, nullptr, {}};
    session = std::make_unique<CHeadlessClientSession>(
        services, address, player.Name(), [this](ConnectResult result) {
            state = result == ConnectResult::Connected ? State::Joined : State::Failed;
        });
    if (!session->Started()) {
        state = State::Failed;
        return false;
    }
    player.Attach(session->Engine());
    return true;
}

CBotClient::State CBotClient::GetState() const {
    // Read once, as the connect callback may change it meanwhile.
    const State s = state;
    if (s != State::Joined) return s;
    if (player.TurnedAway()) return State::Full;
    if (player.SessionOver()) return State::Over;
    return player.Seated() ? State::Playing : State::Joined;
}
