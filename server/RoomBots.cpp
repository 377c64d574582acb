/*
 * Fills a BotConfig from the room's request, joins the bot to the given address and hands it over
 * as an IRoomBot that owns its client.
 */
#include "RoomBots.h"

#include "CBotClient.h"

namespace {

class CRoomBot : public IRoomBot {
public:
    CRoomBot(const BotConfig& config, ITimerService& timers) : client(config, timers) {}
    bool Join(const std::string& address) { return client.Join(address); }

private:
    CBotClient client;
};

}  // namespace

RoomBotFactory GameBots() {
    return [](const RoomBotRequest& request, ITimerService& timers) -> std::unique_ptr<IRoomBot> {
        BotConfig config;
        config.level = request.level;
        config.name = request.name;
        config.seed = request.seed;
        auto bot = std::make_unique<CRoomBot>(config, timers);
        // A bot that fails to join is destroyed on return, and AddBot lists nothing.
        if (!bot->Join(request.address))
            return nullptr;
        return bot;
    };
}

std::string GameBotName(int index, int level) {
    return BotName(BotBaseName(index), level);
}
