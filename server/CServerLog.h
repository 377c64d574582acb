#pragma once
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

// One line per event (a room starting, a player joining or leaving, a round starting or
// won, a kick, a limit hit), whole lines only, from any thread. On standard error by default,
// where journald picks each line up with its own time stamp.
class CServerLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    CServerLog();  // standard error
    explicit CServerLog(Sink sink) : sink(std::move(sink)) {}

    void Line(const std::string& text);
    // "room NAME: TEXT"
    void Room(const std::string& room, const std::string& text);

private:
    std::mutex mutex;
    Sink sink;
};
