#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ServerLimits.h"
#include "TransportLink.h"

#include "WireMessages.h"

// One room of a dedicated server: a game with its own name, tables and UDP port.
struct RoomConfig {
    std::string name;
    int32_t tables = 8;    // 2..16
    int32_t port = 0;      // 0: the next port after the previous room's; -1: any free port
    int32_t bots = 0;      // players kept seated, people included, by seating bots (0: no bots)
    int32_t botLevel = 3;  // 1 (beginner) .. 5 (strong)
    std::vector<int32_t> botLevels;  // one per bot, in turn ("1,3,5"); empty: botLevel for all
    int32_t suddenDeathSeconds = -1;  // into a round; 0 never; -1: 180 with bots, else never
    bool listed = true;    // reported to the online games list
    int32_t kickBanSeconds = 600;  // a kicked player's address is turned away this long (0: not)
    int32_t seatsPerAddress = ServerLimits{}.seatsPerAddress;  // seats one address may hold (0: any number)

    // The level of the index-th bot (0-based) the room seats.
    int32_t LevelOfBot(size_t index) const {
        return botLevels.empty() ? botLevel : botLevels[index % botLevels.size()];
    }
    // Seconds of a round before sudden death; 0 = never.
    int32_t SuddenDeathAfter() const {
        return suddenDeathSeconds >= 0 ? suddenDeathSeconds : (bots > 0 ? DEFAULT_SUDDEN_DEATH : 0);
    }
    static constexpr int32_t DEFAULT_SUDDEN_DEATH = 180;
};

// Everything mivara-server is told by its command line and its INI file.
struct ServerConfig {
    static constexpr int32_t DEFAULT_FIRST_PORT = DEFAULT_GAME_PORT;
    static constexpr int32_t MAX_ROOMS = 256;

    std::vector<RoomConfig> rooms;
    int32_t firstPort = DEFAULT_FIRST_PORT;
    std::string listServer;        // host[:port] of mivara-list; "" = the game's default
    double countdownSeconds = 10;  // from "Round starts in 10 s" to the round
    double pauseSeconds = 5;       // after a round, before the next countdown
    double heartbeatSeconds = 60;  // between two reports to the list
    // Limits for the game server (given to its flood limits).
    int32_t chatLines = 5;              // chat lines per player ...
    double chatSeconds = 5;             // ... in this many seconds
    int32_t castsPerSecond = 0;         // 0: the game server's own limit
    int32_t connectionsPerAddress = 0;  // 0: the transport's own limit
    int32_t watchers = 8;               // watchers per room at once (0 to 16)
    std::string recordFolder;           // where the rooms' rounds are recorded; "" = nowhere
    int32_t recordKeep = 50;            // the newest rounds kept there
    bool console = true;                // read commands from standard input
    bool portMapping = true;            // ask the home gateway to forward the listed rooms' ports
    // The other limits of the game server and the transport (ServerOptions.cpp's tables
    // name each one's key); the settings above are applied over them.
    ServerLimits limits{};
    TransportLimits transport{};

    // Rooms with their ports given (consecutive from firstPort where unset).
    void AssignPorts();
};

// The command line: fills `config` (after the INI file it names, whose values the other
// options override). False with `error` set on a bad option; `help` set for --help.
bool ParseServerCommandLine(int argc, const char* const* argv, ServerConfig& config,
                            std::string& error, bool& help);
// Reads an INI file into `config`. False with `error` ("file:line: why") on a bad file.
bool LoadServerIni(const std::string& path, ServerConfig& config, std::string& error);
// What --help prints.
const char* ServerHelpText();
