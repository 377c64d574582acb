#pragma once
#include <cstdint>

#include "NamedNumber.h"

// Mode commands: the one way menus, dialogs, keys and game events ask the shell to change
// what the program is doing (start or leave a game, open the next dialog, quit...). The
// shell implements this; it runs every command on the window thread.
enum class ModeCommandId : int32_t {
    SOLO_GAME = 1,
    MULTIPLAYER_MENU = 2,
    MAIN_MENU = 3,
    JOIN = 4,
    HOST_DIALOG = 5,
    HOST = 6,
    QUIT = 7,
    LEAVE_SESSION = 8,
    OPTIONS = 9,
    MUSIC_ON = 10,
    MUSIC_OFF = 11,
    HIGH_SCORES = 15,
    NEW_HIGH_SCORE = 16,
    ABOUT = 17,
    RESUME = 18,
    // The music and effects levels were changed in the settings: the sound takes them up.
    SOUND_LEVELS = 19,
    // The player's keys were changed in the settings: the game takes them up.
    CONTROLS = 20,
    // The list of recorded rounds; watching the one chosen there.
    REPLAYS = 21,
    WATCH_REPLAY = 22,
    // The window's settings (framed window, whole-number scaling) changed: the window takes them
    // up.
    DISPLAY = 23,
    // A watcher of a network game asks for a free table (it plays from the next round).
    TAKE_TABLE = 24,
    // Single Player: the choice between a game alone and one against the computer.
    SINGLE_PLAYER_MENU = 30,
    // A game against the computer, with the opponents and level the settings hold.
    COMPUTER_GAME = 31,
    // Out of a round against the computer: the round is cut short and the next one starts.
    RETRY_ROUND = 32,
    // The help, inside the game.
    HELP = 33,
};
template <>
struct IsNamedNumber<ModeCommandId> : std::true_type {};

class IModeCommands {
public:
    virtual ~IModeCommands() = default;
    // Numbers other than the named ones do nothing.
    virtual void ModeCommand(ModeCommandId command) = 0;
};
