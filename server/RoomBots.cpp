#include "RoomBots.h"

#include "CBotSeat.h"

namespace {

// The bot brain at an engine of its own, sat at the room's game through its local seats.
class CRoomBot : public IRoomBot {
public:
    CRoomBot(const BotConfig& config, ITimerService& timers, CLocalHub& seats) : seat(config, timers) {
        CGameEngine* engine = &seat.Engine();
        const std::string name = config.name;
        // The id is known before the link reaches the engine.
        seats.Join(*engine, name, &id, [this, engine, name, &seats](ISessionLink* link) {
            engine->SetNetworkSession(link, name, [&seats, own = id] { seats.Leave(own); });
        });
    }
    // The player lets go of the engine, then the engine leaves the game.
    ~CRoomBot() override {
        seat.Player().Attach(nullptr);
        seat.Engine().CloseSession();
    }
    int32_t PlayerId() const override { return id; }

private:
    CBotSeat seat;
    int32_t id = 0;
};

}  // namespace

RoomBotFactory GameBots() {
    return [](const RoomBotRequest& request, ITimerService& timers) -> std::unique_ptr<IRoomBot> {
        if (!request.seats) return nullptr;
        BotConfig config;
        config.level = request.level;
        config.name = request.name;
        config.seed = request.seed;
        return std::make_unique<CRoomBot>(config, timers, *request.seats);
    };
}

std::string GameBotName(int index, int level) {
    return BotName(BotBaseName(index), level);
}
