#pragma once
#include <SDL.h>

#include <string>

class CGameApp;

// The window's input: keys, typed text, the mouse over the skin's buttons, the window's own
// events and the screen commands the buttons send. An open dialog has the keys and the mouse
// first; the rest goes to the player's controls, the chat line, a replay's keys or the mode
// commands. Owned by the program, whose current game, screen and window it reads. Window
// thread only.
class CWindowInput {
public:
    explicit CWindowInput(CGameApp& app) : app(app) {}

    void HandleEvent(const SDL_Event& event);
    void ScreenCommand(int command);
    void MouseWheel(int steps);
    // Dialogs are never shown over the full-screen display.
    void EnsureWindowed();
    // The chat line: open after its button while with others, closed by Enter, a click
    // elsewhere, a round's start or the game's end.
    bool ChatActive() const { return chatActive; }
    void CloseChat();
    // What the chat input line produced on Enter: sent as chat while in a network game.
    void SendChatLine(const std::string& text);

private:
    void KeyDown(const SDL_KeyboardEvent& key);
    void KeyUp(const SDL_KeyboardEvent& key);
    void TextInput(const char* utf8);
    void MouseButton(int x, int y, bool down);
    void MouseMove(int x, int y);
    void WindowEvent(const SDL_WindowEvent& event);
    // A watcher's Tab: the next seated table takes the big slot. False when not watching.
    bool WatchNextTable();
    // A click on the hosted game's link copies it.
    bool CopyShareLinkAt(const SDL_Point& p);
    void ScrollZone(int command);
    void ChatCharacter(int code);
    void ChatFocus(bool on);
    void ChatSelectAll();

    CGameApp& app;
    bool chatActive = false;
    bool mouseDown = false;
};
