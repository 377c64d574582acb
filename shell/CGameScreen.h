#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CFallingPiece.h"
#include "CPlayerNames.h"
#include "CastBursts.h"
#include "CScreenEffects.h"
#include "CSpellSigns.h"
#include "CSkinElements.h"
#include "GameEvents.h"
#include "IEventSink.h"
#include "IModeCommands.h"
#include "SpellCatalogue.h"

class CBlockSprite;
class CEventQueue;
class CGameEngine;
class CSkin;
class CSpellPile;
class CStatusBar;
class CTableOverlay;
class CTextElement;
class IGameScreenHost;
class IModeCommands;
class ISoundSink;

// The window side of the game: turns the engine's game and text events into block
// sprites, the falling piece and its preview, the spell pile, message lines, counters,
// view effects and sounds, and keeps the players roster. The event queue's Drain delivers
// to it (it is the queue's IEventSink on the window thread).
//
// Start-up: construct after the skin is read and the screen lists exist;
// BuildGameScreen once the display is attached to the lists; SetEngine and SetSound when
// those exist. Each frame: AdvanceFrame(step), then the display's DrawFrame.
// Window thread only.
class CGameScreen : public IEventSink {
public:
    // Message lines with a meaning beyond their text (the zone's line value).
    static constexpr int32_t LINE_NOTICE = 1;
    static constexpr int32_t LINE_SHARE_LINK = 2;  // a click copies the link
    static constexpr const char* SHARE_LINK_BEFORE = "Players on the Internet join with ";
    static constexpr const char* SHARE_LINK_AFTER = " (click to copy)";
    static constexpr const char* LOCAL_ONLY_TEXT =
        "No gateway answered: the game is open to the local network only";
    static constexpr const char* SHARED_ADDRESS_TEXT =
        "Your router is itself behind another router or your provider's shared address: "
        "players on the Internet cannot reach this game. A dedicated server (mivara-server) on "
        "a machine with an Internet address of its own, or another player's host, can.";
    static constexpr const char* NO_IPV4_TEXT =
        "This computer has no IPv4 address, and Mivara does not speak IPv6 yet: nobody can "
        "reach this game.";
    static constexpr const char* LAN_LINK_BEFORE = "Players on this network join with ";
    static constexpr const char* LINK_COPIED = "Copied to the clipboard: ";
    // The server said goodbye (it stopped, or its host left): the game is over, not lost.
    static constexpr const char* SERVER_CLOSED_TEXT = "The server closed the game";
    // The quit event holds the window this long before the program closes.
    static constexpr uint32_t QUIT_DELAY_MS = 1000;

    CGameScreen(CSkin& skin, CScreenLists& lists, CRandom& random, CEventQueue& queue,
                IGameScreenHost& host, IModeCommands& modes);
    ~CGameScreen() override;
    CGameScreen(const CGameScreen&) = delete;
    CGameScreen& operator=(const CGameScreen&) = delete;

    // Not owned; either may be null (then that side is skipped).
    void SetEngine(CGameEngine* e) { engine = e; }
    void SetSound(ISoundSink* s) { sound = s; }
    // How the quit event waits (tests replace the real sleep).
    void SetQuitWait(std::function<void(uint32_t)> wait) { quitWait = std::move(wait); }

    // The skin's elements (CSkin::LoadSkin read the values), then the three piece sprites
    // and the three preview sprites (hidden, on top) and the spell pile (visible).
    void BuildGameScreen();
    // Releases everything on the screen (shutdown); the screen keeps no pointers after it.
    void ReleaseScreen();
    // One frame's step: the animation clock, then Update of every draw-list element.
    void AdvanceFrame(double seconds);
    // After AdvanceFrame: true when the screen changes by itself from frame to frame (a
    // dropping or pulsing block, particles, a counting counter, a shaking or turning view) or
    // the chat caret blinked. Counters and the view effects move per drawn frame, so while
    // this is true every due frame must be drawn. What events, input and mode commands change
    // is not counted here.
    bool Moving();

    // ---- IEventSink: what the event queue hands on ----
    void RaiseEvent(const GameEventRecord& record) override { OnGameEvent(record); }
    void RaiseTextEvent(const TextEventRecord& record) override { OnTextEvent(record); }
    // Counter targets; the credit colour is creditcolor1..4.
    void SetCounters(int32_t score, int32_t credit, int creditColour) override;
    // Another player's table: its sprites replaced by the snapshot's blocks (id 0).
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;
    // The names shown again once for every roster change of the batch: a host that seats and
    // names players in a loop costs one refresh a frame, not one per message.
    void EndOfBatch() override;

    void OnGameEvent(const GameEventRecord& record);
    void OnTextEvent(const TextEventRecord& record);

    // ---- the screen resets ----
    void BeginGameScreen();
    void EndGameScreen();
    void LayoutGameScreen();
    // Every block sprite gone, the engine's boards cleared, the decorations removed, the
    // piece and preview hidden (leaving a game, quitting, a lost connection).
    void ClearBlockSprites();
    // Nothing of a game left: its blocks, pieces, panels, players and message lines (a
    // replay starting again from its beginning).
    void ClearAll();
    // The window side's own event (quit): queued whatever the engine's events do. 0.
    int PostLocalEvent(int32_t type, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0,
                       int32_t a4 = 0, int32_t a5 = 0);

    // ---- roster and message lines ----
    CPlayerNames& Names() { return names; }
    void AddGameMessage(const std::string& text) { elements.AddGameMessage(text); }

    // ---- what the window and the mode commands read and set ----
    bool KeysActive() const { return keysActive; }
    bool InvertedControls() const { return invertedControls; }
    void SetInvertedControls(bool on) { invertedControls = on; }
    int32_t OwnTableDisplay() const { return effects.localTable; }
    bool GameRunning() const { return effects.gameRunning; }
    void SetGameRunning(bool on) { effects.gameRunning = on; }
    // The launch button's state: 0 normal, 2 disabled (no button: nothing).
    void SetLaunchButton(int state);
    // The hosted game's link when (px, py) is on a line that shows it, else "".
    std::string ShareLinkAt(int px, int py) const;
    void AddNotice(const std::string& text);
    void ForgetShareLink() { shareLink.clear(); }

    CSkinElements& Elements() { return elements; }
    CScreenEffects& Effects() { return effects; }
    CSpellPile* Pile() const { return pile; }
    CFallingPiece& Piece() { return piece; }

    // ---- what is written over the player's own table ----
    CTableOverlay* Overlay() const { return overlay; }
    // "Paused" while the menu holds a solo game (a game-over banner stays as it is).
    void ShowPaused(bool on);
    // The game is over for the player: Enter starts the next solo game.
    bool GameOverShown() const { return gameOverShown; }
    // The line along the bottom of the screen ("" hides it): a replay's clock and view.
    void ShowStatus(const std::string& text);
    CStatusBar* StatusBar() const { return statusBar; }
    // While a replay runs up to the place it was sought to: no sound, no particles, the
    // counters at their values at once.
    bool RunningUp() const { return runningUp; }
    // Marks the winner's table (along its top) until the next round.
    CTableOverlay* WinnerMark() const { return winnerMark; }
    static constexpr const char* WINNER_MARK = "Winner";
    // "2nd of 4".
    static std::string PlaceText(int32_t place, int32_t players);

private:
    void BlockRemoved(const GameEventRecord& r);
    void GameOver(int32_t which, int32_t playerId);
    void RoundResult(const GameEventRecord& r);
    void PlaceWinnerMark();
    void SpellCast(int32_t kind, int32_t target, int32_t caster, double when);
    void PlaySample(int number);
    void PlaceOverlay();
    void ShowGameOver(bool won);
    void Mode(ModeCommandId command);

    CSkin& skin;
    CScreenLists& lists;
    CEventQueue& queue;
    IGameScreenHost& host;
    IModeCommands& modes;
    CGameEngine* engine = nullptr;
    ISoundSink* sound = nullptr;
    std::function<void(uint32_t)> quitWait;

    CScreenEffects effects;
    CSkinElements elements;
    CPlayerNames names;  // after elements, which it reads
    CFallingPiece piece;
    CSpellSigns signs;  // written on the overlay
    CSpellPile* pile = nullptr;
    CTableOverlay* overlay = nullptr;
    CTableOverlay* winnerMark = nullptr;
    CStatusBar* statusBar = nullptr;
    bool runningUp = false;
    int32_t winnerTable = -1;  // marked, -1 none
    // Our place in the round that ended and how many played it (0: none told).
    int32_t roundPlace = 0, roundPlayers = 0;
    int32_t shownScore = -1;  // what the score counter was last given; -1 none
    bool gameOverShown = false;
    CCastBursts castBursts;  // which casts get a message line
    bool keysActive = false;
    bool invertedControls = false;
    bool caretShown = false;    // the chat caret's phase when Moving last looked
    std::string shareLink;      // the hosted game's link, once the gateway mapped its port
};
