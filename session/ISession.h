#pragma once
#include <cstdint>

class CGameEngine;
class CGameServer;
class CSessionConnector;
class IReplayControls;

// A game in progress, of one kind:
//   CSoloSession          engine + game server in solo mode + the in-process wire
//   CHostedSession        CNetworkHost (game server + ENet server + online-list report)
//                         + CNetworkSeat (engine + ENet client) joined to it over loopback
//   CJoinedSession        CNetworkSeat + the session connector behind the join dialog
//   CWatchingSession      what a joined session becomes when the player joined to watch
//   CComputerGameSession  the player and computer players around a game server, in-process
//   CServerSession        CNetworkHost alone: no engine, no window
//   CHeadlessClientSession CNetworkSeat driven by code (bots, tests)
//   CReplaySession        a recorded round played back into the screen: no engine at all
//
// Each kind answers what its rules decide (who starts a round, what game over means, what
// the menu holds, ...); the program asks the current session and never which kind it is.
//
// Ownership: a session owns everything it lists; its constructor starts the game and its
// destructor leaves it, in the order the game's rules require (the client says goodbye,
// the leave wait, then the server tells its players and closes). The program keeps at most
// one window session (CGameApp::session). The services a session is built from
// (SessionServices) are not owned.
//
// Threads: construction and every call here come from one thread, the one that owns the
// session (the window thread in the game); a session that says goodbye may be handed to a
// CSessionCloser, whose thread then destroys it. The engine's timers, the ENet threads and
// the connector's timers enter the engine, the server and the connector on their own
// threads; those objects lock themselves. Destruction waits for those threads to let go:
// no callback reaches a session's objects after its destructor returns.
class ISession {
public:
    // Leaving from the menu gives the last messages of the client this long to go out
    // before the server closes.
    static constexpr uint32_t LEAVE_WAIT_MS = 500;

    virtual ~ISession() = default;

    // The local player's engine; the game server; the join dialog's model. nullptr when
    // this kind of game has none.
    virtual CGameEngine* Engine() { return nullptr; }
    virtual CGameServer* Server() { return nullptr; }
    virtual CSessionConnector* Connector() { return nullptr; }
    // The controls of a replay being watched; nullptr for a game.
    virtual IReplayControls* Replay() { return nullptr; }

    // The program's loop calls this at each pass with its clock (milliseconds): a session
    // that moves by itself on the window thread (a replay) does so here.
    virtual void Advance(uint64_t /*nowMs*/) {}

    // ---- What this kind of game decides ----

    // Nobody else plays: no chat, nobody's loss or cast is announced, and the player's own
    // game over ends the game.
    virtual bool Alone() const { return false; }
    // A game over may earn a place in the high-score table, and Enter over it plays again.
    virtual bool KeepsHighScores() const { return false; }
    // The player starts each round with the launch button (the host's); StartRound does.
    virtual bool LaunchStartsRounds() const { return false; }
    virtual void StartRound() {}
    // A game that others are in: the menu offers to disconnect, chat goes to them, and no
    // other game is joined meanwhile.
    virtual bool WithOthers() const { return false; }
    // The player watches the game from no table of their own (the server said so).
    virtual bool Watching() const { return false; }
    // The player asks for a free table (a watcher's "Take a Table").
    virtual void TakeTable() {}
    // The game ends for us when the link to it ends for good (a game someone else hosts).
    virtual bool EndsWhenLinkLost() const { return false; }
    // The session has last messages to send on leaving: the program hands it to a
    // CSessionCloser rather than waiting for them on its own thread.
    virtual bool SaysGoodbye() const { return false; }

    // Whether the main menu holds the game still while it is open: alone, and wherever
    // nobody else waits (against the computer). Pause(true) holds it, Pause(false) lets it
    // go on; by default the local engine's fall stops and starts again.
    virtual bool PausesUnderMenu() const { return false; }
    // Whether a round in play is held (the main menu opens) when the window loses the
    // focus or is minimised.
    virtual bool PausesWhenWindowLeft() const { return false; }
    virtual void Pause(bool paused);

    // Ends the round under way, if any, and starts the next one at once (a player out of a
    // round against the computer need not wait for the bots). False when this kind of game
    // does not let the player do that.
    virtual bool RestartRound() { return false; }
    // A player out of a round is offered to try again at once (RestartRound).
    virtual bool OffersRetry() const { return false; }

    // The destructor waits this long between the client's goodbye and the server's close
    // (the player leaving from the menu); 0, the default, when a game is replaced or the
    // program quits.
    void SetLeaveWait(uint32_t ms) { leaveWaitMs = ms; }

protected:
    uint32_t leaveWaitMs = 0;
};
