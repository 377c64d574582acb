#pragma once

// Mode commands: the one way menus, dialogs, keys and game events ask the shell to change
// what the program is doing (start or leave a game, open the next dialog, quit...). The
// shell implements this; it runs every command on the window thread.
class IModeCommands {
public:
    virtual ~IModeCommands() = default;
    // Numbers other than the ones below do nothing.
    virtual void ModeCommand(int command) = 0;
};

constexpr int MODE_SOLO_GAME = 1;
constexpr int MODE_MULTIPLAYER_MENU = 2;
constexpr int MODE_MAIN_MENU = 3;
constexpr int MODE_JOIN = 4;
constexpr int MODE_HOST_DIALOG = 5;
constexpr int MODE_HOST = 6;
constexpr int MODE_QUIT = 7;
constexpr int MODE_LEAVE_SESSION = 8;
constexpr int MODE_OPTIONS = 9;
constexpr int MODE_MUSIC_ON = 10;
constexpr int MODE_MUSIC_OFF = 11;
constexpr int MODE_HIGH_SCORES = 15;
constexpr int MODE_NEW_HIGH_SCORE = 16;
constexpr int MODE_ABOUT = 17;
constexpr int MODE_RESUME = 18;
// The music and effects levels were changed in the settings: the sound takes them up.
constexpr int MODE_SOUND_LEVELS = 19;
// The player's keys were changed in the settings: the game takes them up.
constexpr int MODE_CONTROLS = 20;
// The list of recorded rounds; watching the one chosen there.
constexpr int MODE_REPLAYS = 21;
constexpr int MODE_WATCH_REPLAY = 22;
// The window's settings (framed window, whole-number scaling) changed: the window takes them up.
constexpr int MODE_DISPLAY = 23;
// A watcher of a network game asks for a free table (it plays from the next round).
constexpr int MODE_TAKE_TABLE = 24;
// Single Player: the choice between a game alone and one against the computer.
constexpr int MODE_SINGLE_PLAYER_MENU = 30;
// A game against the computer, with the opponents and level the settings hold.
constexpr int MODE_COMPUTER_GAME = 31;
// Out of a round against the computer: the round is cut short and the next one starts.
constexpr int MODE_RETRY_ROUND = 32;
