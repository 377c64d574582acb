#pragma once
#include <cstdint>
#include <string>

// Tells the online games list that a game is hosted (at hosting time and at every round
// start, only when the host ticked "submit"). May block the caller until the web server
// answers; failures are silent.
class IGameReporter {
public:
    virtual ~IGameReporter() = default;
    virtual void ReportGame(const std::string& sessionName, int32_t tableCount, int32_t port) = 0;
};
