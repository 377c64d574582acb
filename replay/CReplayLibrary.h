#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReplayFormat.h"

// The folder of recorded rounds, $XDG_DATA_HOME/mivara/replays by default: the newest
// `keep` files stay, older ones are removed as new rounds are saved. Saving compresses and
// writes on a worker thread of its own, so a round's end never waits for the disk.
class CReplayLibrary {
public:
    static constexpr const char* EXTENSION = ".mivreplay";
    static constexpr size_t DEFAULT_KEEP = 50;
    // A replay file is never larger than this; a larger one is not ours.
    static constexpr size_t MAX_FILE_BYTES = 16u << 20;

    explicit CReplayLibrary(std::string folder = DefaultFolder(), size_t keep = DEFAULT_KEEP);
    ~CReplayLibrary();  // writes what is still queued
    CReplayLibrary(const CReplayLibrary&) = delete;
    CReplayLibrary& operator=(const CReplayLibrary&) = delete;

    static std::string DefaultFolder();  // empty when no home folder is known

    // Queues a round to be written as "YYYYMMDD-HHMMSS[-N].mivreplay". Any thread.
    void Save(ReplayFile&& round);
    // Waits until every queued round is written (tests, and before the program ends).
    void Flush();

    // The replay files, newest first (full paths).
    std::vector<std::string> List() const;

    // Reads a replay file; false with a sentence for the player in `error`.
    static bool Load(const std::string& path, ReplayFile& replay, std::string& error);

    const std::string& Folder() const { return folder_; }

private:
    void Work();
    void Write(const ReplayFile& round);
    void Prune() const;

    std::string folder_;
    size_t keep_;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<ReplayFile> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};
