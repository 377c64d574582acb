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
//   CServerSession        CNetworkHost alone: no engine, no window
//   CHeadlessClientSession CNetworkSeat driven by code (bots, tests)
//   CReplaySession        a recorded round played back into the screen: no engine at all
//
// Ownership: a session owns everything it lists; its constructor starts the game and its
// destructor leaves it, in the order the game's rules require (the client says goodbye,
// the leave wait, then the server tells its players and closes). The program keeps at most
// one window session (CGameApp::session); what it shows of "solo", "hosting" and "joined"
// is read from it. The services a session is built from (SessionServices) are not owned.
//
// Threads: construction, destruction and every call here come from one thread, the one
// that owns the session (the window thread in the game). The engine's timers, the ENet
// threads and the connector's timers enter the engine, the server and the connector on
// their own threads; those objects lock themselves. Destruction waits for those threads
// to let go: no callback reaches a session's objects after its destructor returns.
class ISession {
public:
    // Leaving from the menu gives the last messages of the client this long to go out
    // before the server closes.
    static constexpr uint32_t LEAVE_WAIT_MS = 500;

    virtual ~ISession() = default;

    // What the program shows of the game: a solo game runs (even after its game over), our
    // own server runs a game (solo or hosted), we are connected to a network game.
    virtual bool SoloGame() const { return false; }
    virtual bool ServerRunning() const { return false; }
    virtual bool InNetworkGame() const { return false; }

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

    // Whether the main menu holds the game still while it is open: alone, and wherever
    // nobody else waits (against the computer). Pause(true) holds it, Pause(false) lets it
    // go on; by default the local engine's fall stops and starts again.
    virtual bool PausesUnderMenu() const { return SoloGame(); }
    virtual void Pause(bool paused);

    // Ends the round under way, if any, and starts the next one at once (a player out of a
    // round against the computer need not wait for the bots). False when this kind of game
    // does not let the player do that.
    virtual bool RestartRound() { return false; }

    // The destructor waits this long between the client's goodbye and the server's close
    // (the player leaving from the menu); 0, the default, when a game is replaced or the
    // program quits.
    void SetLeaveWait(uint32_t ms) { leaveWaitMs = ms; }

protected:
    uint32_t leaveWaitMs = 0;
};
