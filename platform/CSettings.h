#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CProfileFile.h"
#include "ISettings.h"

constexpr int HIGH_SCORE_COUNT = 10;

struct HighScoreEntry {
    std::string name;
    uint32_t points = 0;
};
// Entry 0 is the best; the table stays sorted by points, highest first.
using HighScoreList = std::array<HighScoreEntry, HIGH_SCORE_COUNT>;

// Everything the game remembers between runs: the per-user settings file
// ($XDG_CONFIG_HOME/mivara/settings.ini, else ~/.config/mivara/settings.ini), held in memory,
// and the values the host dialog hands to the server and the engine.
//
// Value names compare without case ("name" and "Name" are one value). A string longer than
// MAX_STRING_LENGTH reads as missing. Every write rewrites the file atomically, so a crash
// never costs the high scores. A file the store cannot fully read (a line it does not
// understand, unreadable, over 1 MB) is left alone: the lines it could read are used, and only
// when a value is confirmed is the file rewritten, from what was read plus the new value; the
// old file is kept beside it as "settings.ini.bad" so a player can recover it by hand, and
// the player is told so.
//
// Two programs may share the file. A save takes the lock file "settings.ini.lock" beside
// it, reads the file again, applies only the values this program changed since its last
// save, adds this program's new high scores to the table found there (the best ten, as the
// new-high-score dialog inserts them), and writes the result; what the other program saved
// is kept and becomes what this one reads. A save that fails keeps everything in memory for
// the next one and tells the player why, once until a save succeeds or the reason changes.
// Temporary files that a save killed half-way left behind are removed at start.
//
// Thread-safe: the window thread, the dialog threads and the engine's threads (which read
// "Player Name") may call any member at any time.
class CSettings : public ISettings {
public:
    static constexpr size_t MAX_STRING_LENGTH = 259;

    // Value names and their defaults when missing.
    static constexpr const char* SKIN_NAME = "Skinname";
    static constexpr const char* DEFAULT_SKIN = "Mivara";
    static constexpr const char* DEFAULT_OPTIONS_SKIN = "Mivara 800-600";  // options dialog
    static constexpr const char* STRETCH = "Strech";
    static constexpr const char* MUSIC = "Music";
    // The window: 1 = a framed, resizable window of the remembered size (else borderless over
    // the desktop); 1 = the frame scaled in whole multiples only.
    static constexpr const char* WINDOW_FRAME = "WindowFrame";
    static constexpr const char* WINDOW_WIDTH = "WindowWidth";
    static constexpr const char* WINDOW_HEIGHT = "WindowHeight";
    static constexpr const char* WHOLE_SCALE = "WholeScale";
    // 0..100, default 100: the player's music and effects levels; effects 1 = on (default)
    static constexpr const char* MUSIC_VOLUME = "MusicVolume";
    static constexpr const char* EFFECTS_VOLUME = "EffectsVolume";
    static constexpr const char* EFFECTS = "Effects";
    // Where recorded rounds are kept, and how many of the newest.
    static constexpr const char* REPLAY_FOLDER = "ReplayFolder";
    static constexpr const char* REPLAYS_KEPT = "ReplaysKept";
    // Chat lines kept for scrolling back; the engine's records waiting for the screen, and
    // how many of them one frame shows (the rest wait for the next).
    static constexpr const char* CHAT_HISTORY = "ChatHistory";
    static constexpr const char* EVENTS_WAITING = "EventsWaiting";
    static constexpr const char* EVENTS_PER_FRAME = "EventsPerFrame";
    // A round shorter than this many seconds is not kept; at most this many older replays
    // make way for new ones in a minute (0: no bound).
    static constexpr const char* REPLAY_MIN_SECONDS = "ReplayMinSeconds";
    static constexpr const char* REPLAY_EVICTIONS_PER_MINUTE = "ReplayEvictionsPerMinute";
    // 0: a hosted game asks no home gateway to forward its port (on by default).
    static constexpr const char* PORT_MAPPING = "PortMapping";
    static constexpr const char* HOST_NAME = "Name";
    static constexpr const char* DEFAULT_HOST_NAME = "Player";
    static constexpr const char* SESSION_NAME = "SessionName";
    static constexpr const char* DEFAULT_SESSION_NAME = "My game";
    static constexpr const char* SUBMIT = "submit";
    static constexpr const char* PLAYER_NAME = "Player Name";
    // A game against the computer: how many opponents (1..15) and their level (1..5), or the
    // lowest of their levels when they are spread up to the top level (0: all of one level).
    static constexpr const char* COMPUTER_OPPONENTS = "ComputerOpponents";
    static constexpr const char* COMPUTER_LEVEL = "ComputerLevel";
    static constexpr const char* COMPUTER_TOP_LEVEL = "ComputerTopLevel";
    static constexpr const char* DEFAULT_PLAYER_NAME = "TestPlayer";

    CSettings();  // the per-user file
    explicit CSettings(std::string path);
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // The per-user file's path from the environment; empty when no home folder is known.
    static std::string DefaultPath();
    static std::string HomeFolder();  // $HOME, else the password database; empty when unknown
    static std::string HighScoreNameKey(int index);    // "scname<i>"
    static std::string HighScorePointsKey(int index);  // "scpts<i>"

    const std::string& Path() const { return path; }
    // True while the file read at construction held more than the store understood and has
    // not yet been rewritten.
    bool KeepsUnreadableFile() const;
    // Where the player is told of a failed save or of a file that could not be read: any
    // thread may call it. Notices raised before it is set are handed to it at once.
    using NoticeSink = std::function<void(const std::string& text)>;
    void SetNoticeSink(NoticeSink sink);

    // Reads the skin name, stretch, music and the high-score table into the members. Writes
    // nothing. (Start-up registers the URL scheme separately, see CUrlSchemeRegistration.)
    void Load();

    std::string GetString(const std::string& name, const std::string& fallback) const override;
    int32_t GetInt(const std::string& name, int32_t fallback) const override;
    void SetString(const std::string& name, const std::string& value) override;
    void SetInt(const std::string& name, int32_t value) override;
    // The same writes with their outcome: false when the name is not a valid value name or the
    // file could not be written (the value is kept in memory either way, except a bad name).
    bool WriteString(const std::string& name, const std::string& value);
    bool WriteInt(const std::string& name, int32_t value);
    // Several values in one rewrite of the file.
    bool WriteAll(const std::vector<std::pair<std::string, std::string>>& pairs);

    // The in-memory members. Setting one changes memory only; a dialog that confirms a value
    // also writes it with SetString / SetInt.
    HighScoreList HighScores() const;
    // Sets the table in memory and saves it: the entries it has that the table in memory had
    // not are this program's new scores, merged into the table of the file.
    bool StoreHighScores(const HighScoreList& table);
    bool Music() const;
    void SetMusic(bool on);
    bool Stretch() const;
    void SetStretch(bool on);
    std::string SkinName() const;
    void SetSkinName(const std::string& name);
    bool Submit() const;
    void SetSubmit(bool on);
    int32_t TableCount() const;
    void SetTableCount(int32_t count);
    std::string SessionName() const;
    void SetSessionName(const std::string& name);
    std::string PlayerName() const;
    void SetPlayerName(const std::string& name);

private:
    bool Lookup(const std::string& name, std::string& text) const;  // caller holds `mutex`
    std::string ReadString(const std::string& name, const std::string& fallback) const;
    int32_t ReadInt(const std::string& name, int32_t fallback) const;
    // Puts every name/value pair in memory and saves.
    bool Write(const std::pair<std::string, std::string>* pairs, size_t count);
    // Merges this program's changes into the file (the caller holds fileMutex).
    bool Save();
    void Tell(const std::string& text);
    void RemoveStaleTemporaries();
    template <typename T>
    T Read(const T& member) const {
        std::scoped_lock lock(mutex);
        return member;
    }
    template <typename T>
    void Change(T& member, const T& value) {
        std::scoped_lock lock(mutex);
        member = value;
    }

    const std::string path;
    mutable std::mutex mutex;     // the values and the members
    std::mutex fileMutex;         // one rewrite at a time, in the order the values changed
    CProfileFile::Values values;  // guarded by mutex
    bool unreadableFile = false;  // guarded by mutex
    // Guarded by mutex: what this program changed since its last successful save.
    CProfileFile::Values changed;
    HighScoreList savedTable;  // the table in the file when we last read or saved it
    std::string toldProblem;  // the save failure the player last heard of
    NoticeSink noticeSink;
    std::vector<std::string> untold;  // notices waiting for the sink

    HighScoreList highScores;
    bool music = true;
    bool stretch = true;  // as Load reads a file without the key
    std::string skinName = DEFAULT_SKIN;
    bool submit = false;
    int32_t tableCount = 1;
    std::string sessionName;
    std::string playerName;
};
