#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CGameReporter.h"
#include "CMemorySettings.h"
#include "CRoom.h"
#include "CServerLog.h"
#include "ServerConfig.h"

// The rooms of one mivara-server process, the online-list report they share, and the
// operator's commands. Open() and Close() from the main thread; Execute() from the
// console's thread.
class CDedicatedServer {
public:
    static constexpr size_t ROOM_TIMER_THREADS = 4;  // at most, fewer on fewer cores

    CDedicatedServer(const ServerConfig& config, CServerLog& log, RoomBotFactory bots = {},
                     std::function<std::string(int, int)> botName = {});
    ~CDedicatedServer();  // Close()

    // Opens every room; false when one cannot be opened (the others are closed again).
    bool Open();
    // Closes every room at once (each tells its players GM_STOP and waits its grace).
    void Close();

    // One console line: "status", "say TEXT", "kick NAME", "start ROOM", "quit". Returns the
    // answer to print; sets `quit` for "quit".
    std::string Execute(const std::string& line, bool& quit);

    std::vector<std::unique_ptr<CRoom>>& Rooms() { return rooms; }

private:
    CRoom* FindRoom(const std::string& nameOrNumber);

    const ServerConfig config;
    CServerLog& log;
    CMemorySettings listSettings;
    std::unique_ptr<CGameReporter> reporter;
    std::unique_ptr<CReplayLibrary> replays;  // with --record: outlives the rooms
    RoomServices services;
    // The rooms' timer threads, a few rooms on each: outlive the rooms.
    std::vector<std::unique_ptr<CTimerService>> timerThreads;
    std::vector<std::unique_ptr<CRoom>> rooms;
    bool closed = false;
};
