#pragma once
#include <cstdint>

// What the game screen needs of the program around it; the shell implements it. Called
// on the window thread from inside the game-event handlers.
class IGameScreenHost {
public:
    virtual ~IGameScreenHost() = default;
    // What the current kind of game decides (see ISession): nobody else plays; a game over
    // may earn a high score and Enter plays again; the player starts rounds with the launch
    // button.
    virtual bool Alone() const = 0;
    virtual bool KeepsHighScores() const = 0;
    virtual bool LaunchStartsRounds() const = 0;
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
    // A round begins at our table: the chat line gives the keys back to the game.
    virtual void RoundStarted() {}
    // We are out of a round that others play on.
    virtual void OutOfRound() {}
};
