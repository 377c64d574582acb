/*
 * Turns one configuration into a set of rooms that share a reporter, limits, an optional replay
 * library and a few timer threads, and runs the operator's commands on them. The constructor fills
 * `services` before it makes the rooms, which are handed a reference to it. Open() then takes the
 * ports and starts the rooms, Close() shuts them in parallel, and Execute() turns a console line
 * into calls on one room or on all of them.
 */
#include "CDedicatedServer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

CDedicatedServer::CDedicatedServer(const ServerConfig& c, CServerLog& serverLog,
                                   RoomBotFactory bots,
                                   std::function<std::string(int, int)> botName)
    : config(c), log(serverLog), services{serverLog} {
    if (!config.listServer.empty())
        listSettings.SetString(CGameReporter::LIST_SERVER, config.listServer);
    CGameReporter::Timing timing;
    // Seconds become whole milliseconds, rounded: 2.5 gives 2500.
    timing.heartbeatMs = std::llround(config.heartbeatSeconds * 1000.0);
    reporter = std::make_unique<CGameReporter>(listSettings, timing);
    services.reporter = reporter.get();
    services.bots = std::move(bots);
    services.botName = std::move(botName);
    services.countdownSeconds = config.countdownSeconds;
    services.pauseSeconds = config.pauseSeconds;
    services.gameLimits = config.limits;
    services.transportLimits = config.transport;
    // The chat settings overwrite what config.limits brought, so they must come after that copy.
    services.gameLimits.chatLines = static_cast<uint32_t>(config.chatLines);
    services.gameLimits.chatWindowMs =
        static_cast<uint32_t>(std::llround(config.chatSeconds * 1000));
    // Zero or less leaves the cast limits of config.limits as they are; otherwise the burst equals
    // the rate.
    if (config.castsPerSecond > 0) {
        services.gameLimits.castsPerSecond = config.castsPerSecond;
        services.gameLimits.castBurst = config.castsPerSecond;
    }
    services.gameLimits.maxWatchers = config.watchers;
    services.portMapping = config.portMapping;
    if (!config.recordFolder.empty()) {
        // The server keeps its own rooms' rounds: every real one, as fast as rooms play them.
        CReplayLibrary::Keeping keeping;
        keeping.evictionsPerMinute = 0;
        replays = std::make_unique<CReplayLibrary>(config.recordFolder, static_cast<size_t>(config.recordKeep), keeping);
        replays->OnWriteFailure([this](const std::string& sentence) { log.Line(sentence); });
        // Stays null without a record folder, and a room then makes no recorder.
        services.replays = replays.get();
    }
    if (config.connectionsPerAddress > 0)
        services.transportLimits.maxPeersPerAddress =
            static_cast<size_t>(config.connectionsPerAddress);
    // The rooms' clocks, bots and deliveries on a few threads between them, rather than a
    // thread each waking on its own.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, ROOM_TIMER_THREADS);
    for (size_t i = 0; i < std::min(threads, config.rooms.size()); ++i)
        timerThreads.push_back(std::make_unique<CTimerService>());
    for (size_t i = 0; i < config.rooms.size(); ++i)
        rooms.push_back(std::make_unique<CRoom>(config.rooms[i], services, timerThreads[i % timerThreads.size()].get()));
}

CDedicatedServer::~CDedicatedServer() {
    Close();
}

bool CDedicatedServer::Open() {
    // Every room's port first: nothing a room opens afterwards can take one of them.
    for (auto& room : rooms) {
        if (!room->Listen()) {
            // Final: `closed` stays set, so the destructor's Close() does nothing more. Rooms that
            // never listened return from their Close() at once.
            Close();
            return false;
        }
    }
    for (auto& room : rooms) room->Open();
    bool listed = false;
    for (const RoomConfig& room : config.rooms) listed = listed || room.listed;
    const std::string list = CGameReporter::ServerBase(listSettings);
    std::string where;
    if (listed && !list.empty())
        where = ", listed on " + list.substr(list.find("://") + 3);
    else if (listed)
        where = ", listed nowhere: no online games list is named (list_server)";
    log.Line("serving " + std::to_string(rooms.size()) + " rooms" + where);
    return true;
}

void CDedicatedServer::Close() {
    if (closed)
        return;
    closed = true;
    // Side by side: every room's players hear GM_STOP at once, and the grace waits overlap.
    std::vector<std::thread> closing;
    // Each thread refers to an element of `rooms`, which must not change until the joins below are
    // done.
    for (auto& room : rooms) closing.emplace_back([&room] { room->Close(); });
    for (std::thread& t : closing) t.join();
    // Only after the joins, because the rooms were given this reporter as a plain pointer.
    reporter.reset();
}

// A name wins over a number: a room called "2" is found before the second room. Numbers start at
// 1, as the status prints them, and must fill the whole key, so "2x" finds nothing.
CRoom* CDedicatedServer::FindRoom(const std::string& key) {
    for (auto& room : rooms)
        if (room->Name() == key)
            return room.get();
    char* end = nullptr;
    const long n = std::strtol(key.c_str(), &end, 10);
    if (!key.empty() && *end == '\0' && n >= 1 && n <= static_cast<long>(rooms.size()))
        return rooms[static_cast<size_t>(n - 1)].get();
    return nullptr;
}

// A command that lacks its argument, such as "say" alone, falls through to the list of commands.
std::string CDedicatedServer::Execute(const std::string& input, bool& quit) {
    quit = false;
    const std::string line = Trim(input);
    const size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : Trim(line.substr(space + 1));
    if (command.empty())
        return "";
    if (command == "status") {
        std::string out;
        for (size_t i = 0; i < rooms.size(); ++i)
            out += std::to_string(i + 1) + ". " + rooms[i]->Status() + "\n";
        return out;
    }
    if (command == "say" && !argument.empty()) {
        for (auto& room : rooms) room->Say(argument);
        log.Line("said: " + argument);
        return "";
    }
    if (command == "kick" && !argument.empty()) {
        // The name exactly as the status lists it, spaces and all.
        std::string name = input.substr(input.find("kick") + 5);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        bool found = false;
        // Kick() stands left of the ||, so every room is asked even after one has found the name.
        for (auto& room : rooms) found = room->Kick(name) || found;
        return found ? "" : "nobody is called " + name + "\n";
    }
    if (command == "start" && !argument.empty()) {
        CRoom* room = FindRoom(argument);
        if (!room)
            return "no room " + argument + "\n";
        room->StartNow();
        return "";
    }
    if (command == "quit") {
        // Only raises the flag; closing the rooms is left to the caller, as Close() belongs to the
        // main thread.
        quit = true;
        return "";
    }
    return "commands: status, say TEXT, kick NAME, start ROOM, quit\n";
}
