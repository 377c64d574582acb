#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReplayFormat.h"

// Which rounds a replay folder takes (below).
struct ReplayKeeping {
    uint32_t minRoundMs = 5000;
    size_t evictionsPerMinute = 4;  // 0: no bound
};

// The folder of recorded rounds, $XDG_DATA_HOME/mivara/replays by default: the newest
// `keep` files stay, older ones are removed as new rounds are saved. Saving compresses and
// writes on a worker thread of its own, so a round's end never waits for the disk.
//
// Whoever hosts a game decides when its rounds start and end, so a host that starts and
// ends rounds in a loop would push every older replay out of the folder. A round shorter
// than `minRoundMs` is not kept, and at most `evictionsPerMinute` older replays make way
// for new ones in any minute; a round beyond that is not kept and the older ones stay.
class CReplayLibrary {
public:
    static constexpr const char* EXTENSION = ".mivreplay";
    static constexpr size_t DEFAULT_KEEP = 50;
    // A replay file is never larger than this; a larger one is not ours.
    static constexpr size_t MAX_FILE_BYTES = 16u << 20;
    using Keeping = ReplayKeeping;
    using Clock = std::function<int64_t()>;  // milliseconds of a steady clock
    // Told, on the worker thread, a sentence for the player when a round cannot be written.
    using FailureSink = std::function<void(const std::string& sentence)>;
    static int64_t SteadyMs();

    explicit CReplayLibrary(std::string folder = DefaultFolder(), size_t keep = DEFAULT_KEEP,
                            Keeping keeping = {}, Clock clock = SteadyMs);
    ~CReplayLibrary();  // writes what is still queued
    CReplayLibrary(const CReplayLibrary&) = delete;
    CReplayLibrary& operator=(const CReplayLibrary&) = delete;

    static std::string DefaultFolder();  // empty when no home folder is known

    // Queues a round to be written as "YYYYMMDD-HHMMSS[-N].mivreplay" (unless it is too
    // short, or older replays have made way too often this minute). Any thread.
    void Save(ReplayFile&& round);
    // Waits until every queued round is written (tests, and before the program ends).
    void Flush();

    // The replay files, newest first (full paths).
    std::vector<std::string> List() const;

    // Reads a replay file; false with a sentence for the player in `error`.
    static bool Load(const std::string& path, ReplayFile& replay, std::string& error);

    const std::string& Folder() const { return folder_; }

    // Who hears that rounds cannot be saved: once, and again only after a round was saved
    // since (a full disk says so once, not at every round). Set before the first Save.
    void OnWriteFailure(FailureSink sink) { onFailure_ = std::move(sink); }

private:
    void Work();
    bool MayEvict();  // on the worker: the eviction budget of the last minute is not spent
    void Write(const ReplayFile& round);
    void Failed(const std::string& why);  // on the worker
    void Prune();

    std::string folder_;
    size_t keep_;
    const Keeping keeping_;
    const Clock clock_;
    std::deque<int64_t> evictions_;  // when older replays went, the last minute's; worker only
    FailureSink onFailure_;
    bool failureTold_ = false;  // worker only
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<ReplayFile> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};
