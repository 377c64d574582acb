/*
 * Keeps recorded rounds as files in one folder and does the writing on a single worker thread.
 * Save drops rounds that are too short and queues the others; Work takes them one at a time,
 * checks that the folder may take another, then writes the file and prunes the oldest. lock_
 * guards queue_, busy_ and stopping_, while evictions_ and failureTold_ belong to the worker and
 * need no lock. List and Load read the disk on the caller's thread.
 */
#include "CReplayLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "CProfileFile.h"
#include "CSettings.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t MINUTE_MS = 60'000;
}  // namespace

int64_t CReplayLibrary::SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// At least one file is kept, since with 0 Prune would delete the round just written. The thread
// starts last, because worker_ is the last member declared and Work uses the others.
CReplayLibrary::CReplayLibrary(std::string folder, size_t keep, Keeping keeping, Clock clock)
    : folder_(std::move(folder)),
      keep_(std::max<size_t>(keep, 1)),
      keeping_(keeping),
      clock_(std::move(clock)),
      worker_([this] { Work(); }) {}

CReplayLibrary::~CReplayLibrary() {
    {
        // Set under the lock, so that the worker cannot miss the wake between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::string CReplayLibrary::DefaultFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts; an unset, empty or relative one falls back to the home folder.
    if (data != nullptr && data[0] == '/') return std::string(data) + "/mivara/replays";
    const std::string home = CSettings::HomeFolder();
    return home.empty() ? "" : home + "/.local/share/mivara/replays";
}

void CReplayLibrary::Save(ReplayFile&& round) {
    if (folder_.empty()) return;
    // The last record's time is the round's length, so records must be in time order. With the
    // default limit 4999 ms is dropped and 5000 ms is queued.
    const uint32_t length = round.records.empty() ? 0 : round.records.back().timeMs;
    if (length < keeping_.minRoundMs) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(std::move(round));
    }
    wake_.notify_all();
}

void CReplayLibrary::Flush() {
    std::unique_lock<std::mutex> hold(lock_);
    // busy_ covers the round already taken off the queue but still being written; an empty queue
    // alone would end the wait too early.
    idle_.wait(hold, [this] { return queue_.empty() && !busy_; });
}

void CReplayLibrary::Work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything is written
        ReplayFile round = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Released for the disk work, so that Save never waits for it.
        hold.unlock();
        // A full folder makes way for the round only while the minute's budget lasts.
        if (List().size() < keep_ || MayEvict()) {
            Write(round);
            // Runs after the write so that the new file counts: with 50 kept and 50 present, the
            // 51st pushes out the oldest. If the write failed, all 50 stay.
            Prune();
        }
        hold.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

void CReplayLibrary::Write(const ReplayFile& round) {
    const std::string bytes = EncodeReplay(round);
    if (bytes.empty()) return;
    std::error_code error;
    // create_directories also returns false when the folder already exists, so only a set error is
    // a failure.
    if (!fs::create_directories(folder_, error) && error) {
        Failed(error.message());
        return;
    }
    char stamp[32];
    const std::time_t when = static_cast<std::time_t>(round.startedAt);
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = folder_ + "/" + stamp + EXTENSION;
    // Rounds started within the same second get distinct names: the second ends in -2, the third
    // in -3.
    for (int n = 2; fs::exists(path, error) && n < 1000; ++n)
        path = folder_ + "/" + stamp + "-" + std::to_string(n) + EXTENSION;
    // A replay that cannot be written is lost, but the game goes on.
    std::string why;
    if (!CProfileFile::WriteAtomically(path, bytes, &why)) {
        Failed(why);
        return;
    }
    failureTold_ = false;
}

void CReplayLibrary::Failed(const std::string& why) {
    if (failureTold_ || !onFailure_) return;
    failureTold_ = true;
    onFailure_("Replays cannot be saved in " + folder_ + (why.empty() ? "" : ": " + why) +
               ". The game goes on without them.");
}

std::vector<std::string> CReplayLibrary::List() const {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from the loop's own error, so that one unreadable file does not end the
        // listing. A file whose time cannot be read gets the earliest time and sorts as the
        // oldest.
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->path().extension() != EXTENSION) continue;
        found.emplace_back(it->last_write_time(ignored), it->path().string());
    }
    // Newest first; the names carry the start time, so they break ties.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    std::vector<std::string> paths;
    for (auto& entry : found) paths.push_back(std::move(entry.second));
    return paths;
}

// Forgets removals a minute old or more, then compares the rest with the budget. With 4 allowed
// and removals at 0, 10, 20 and 30 s, it refuses at 59.9 s and agrees at 60 s. Prune does the
// recording.
bool CReplayLibrary::MayEvict() {
    const int64_t now = clock_();
    while (!evictions_.empty() && now - evictions_.front() >= MINUTE_MS) evictions_.pop_front();
    return keeping_.evictionsPerMinute == 0 || evictions_.size() < keeping_.evictionsPerMinute;
}

void CReplayLibrary::Prune() {
    const std::vector<std::string> paths = List();
    std::error_code ignored;
    // The list is newest first, so everything from index keep_ on is surplus. Only files really
    // removed are charged to the budget.
    for (size_t i = keep_; i < paths.size(); ++i)
        if (fs::remove(paths[i], ignored)) evictions_.push_back(clock_());
}

bool CReplayLibrary::Load(const std::string& path, ReplayFile& replay, std::string& error) {
    std::string bytes;
    std::error_code sizeError;
    const auto size = fs::file_size(path, sizeError);
    // Checked before reading, so that a huge file is never loaded into memory. If the size cannot
    // be had, opening the file decides.
    if (!sizeError && size > MAX_FILE_BYTES) {
        error = REPLAY_NOT_A_REPLAY;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "This replay file cannot be opened.";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return DecodeReplay(bytes, replay, error);
}
