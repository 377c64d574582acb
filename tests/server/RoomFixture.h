#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CGameEngine.h"
#include "CRoom.h"
#include "CServerLog.h"
#include "NetplayFixture.h"

// The server's log lines, kept for the test to wait on.
class CCapturedLog {
public:
    CServerLog log{[this](const std::string& line) {
        {
            std::scoped_lock guard(mutex);
            lines.push_back(line);
        }
        changed.notify_all();
    }};

    // Waits for a line that contains every one of `parts`.
    bool WaitFor(const std::vector<std::string>& parts,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, [&] {
            for (const std::string& line : lines) {
                bool all = true;
                for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
                if (all)
                    return true;
            }
            return false;
        });
    }
    std::string All() {
        std::scoped_lock guard(mutex);
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
};

// A player who keeps the fast drop pressed: every piece falls at once on the last, and the
// table overflows within seconds. Rounds among such players end quickly, with a winner.
class CDroppingPlayer : public IRoomBot {
public:
    // `drops` false: it presses nothing, and its table fills at the pieces' own pace.
    explicit CDroppingPlayer(const std::string& name, bool drops = true) : player(name), drops(drops) {}
    ~CDroppingPlayer() override {
        stop = true;
        if (presser.joinable())
            presser.join();
        if (localId != 0) player.engine.CloseSession();  // leaves the room's local seats
    }
    // A person's way in: over ENet.
    bool Join(const std::string& address) {
        if (!player.Join(address))
            return false;
        Press();
        return true;
    }
    // A bot's: at the room's local seats.
    void Sit(CLocalHub& seats) {
        seats.Join(player.tap, player.name, &localId, [this, &seats](ISessionLink* link) {
            player.engine.SetNetworkSession(link, player.name, [&seats, id = localId] { seats.Leave(id); });
        });
        Press();
    }
    int32_t PlayerId() const override { return localId != 0 ? localId : player.Id(); }
    CNetPlayer player;

private:
    void Press() {
        presser = std::thread([this] {
            while (!stop) {
                if (drops) player.engine.KeyAction(PlayerAction::FAST_DROP, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        });
    }
    int32_t localId = 0;
    const bool drops;
    std::atomic<bool> stop{false};
    std::thread presser;
};

// Rooms on ports the system picks, with dropping players for bots (sat in-process, as the
// server's own bots are).
class RoomFixture : public ::testing::Test {
protected:
    RoomFixture() {
        services.bots = [this](const RoomBotRequest& request,
                               ITimerService&) -> std::unique_ptr<IRoomBot> {
            auto bot = std::make_unique<CDroppingPlayer>(request.name, botsDrop);
            bot->Sit(*request.seats);
            std::scoped_lock guard(botsMutex);
            madeBots.push_back(bot.get());
            return bot;
        };
        services.countdownSeconds = 0.3;
        services.pauseSeconds = 0.3;
    }

    std::unique_ptr<CRoom> OpenRoom(const std::string& name, int32_t tables, int32_t bots) {
        RoomConfig config;
        config.name = name;
        config.tables = tables;
        config.bots = bots;
        config.port = ANY_FREE_PORT;
        config.listed = false;
        auto room = std::make_unique<CRoom>(config, services);
        EXPECT_TRUE(room->Open());
        return room;
    }
    static std::string Address(const CRoom& room) {
        return "127.0.0.1:" + std::to_string(room.Port());
    }
    // The first bot made, once it exists.
    CDroppingPlayer* FirstBot() {
        std::scoped_lock guard(botsMutex);
        return madeBots.empty() ? nullptr : madeBots.front();
    }

    bool botsDrop = true;  // the bots' rounds end within seconds; false: they last a while
    CCapturedLog log;
    RoomServices services{log.log};
    std::mutex botsMutex;
    std::vector<CDroppingPlayer*> madeBots;  // owned by the rooms; the first stays in these tests
};
