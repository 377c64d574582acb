#pragma once
#include <cstdint>

// What the game screen needs of the program around it; the shell implements it. Called
// on the window thread from inside the game-event handlers.
class IGameScreenHost {
public:
    virtual ~IGameScreenHost() = default;
    // The shell flags of the screen modes.
    virtual bool SoloGame() const = 0;
    virtual bool ServerRunning() const = 0;
    // The settings' music flag and table count.
    virtual bool MusicOn() const = 0;
    virtual int32_t TableCount() const = 0;
    virtual void SetTableCount(int32_t count) = 0;
    // Whether a score earns a place in the high-score table.
    virtual bool ScoreQualifies(int32_t score) = 0;
    // The orderly way out (quit event, after its wait).
    virtual void QuitGame() = 0;
    // The network game we joined is over for good (the host closed it, or the link broke):
    // the program leaves it, as the menu's Disconnect would.
    virtual void NetworkGameLost() {}
};
