/*
 * Keeps named settings and a ten-entry high-score table in memory and mirrors them to one file on
 * disk. The constructor parses the file into values, and Load then copies some of them into
 * members with their own getters. A write goes into values and changed; Save then rereads the file
 * under a lock file, lays the changes and new scores over what it finds, and replaces it.
 * fileMutex is held across a whole write and is taken before mutex, which guards the memory and is
 * not held during the disk work.
 */
#include "CSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "CFileLock.h"

// An empty result makes DefaultPath empty too, and the store then works in memory without a file.
std::string CSettings::HomeFolder() {
    const char* home = std::getenv("HOME");
    // Testing the first character turns down a relative path and also an empty HOME, whose first
    // character is the terminator.
    if (home != nullptr && home[0] == '/') return home;
    struct passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        // getpwuid points into storage that a later call may overwrite; the return value copies
        // the text at once.
        return entry->pw_dir;
    }
    return "";
}

namespace {

// Decimal, optionally signed, blanks around allowed. Both the signed and the unsigned 32-bit
// range are accepted: points are unsigned, and either spelling of the same bits reads back.
bool ParseNumber(const std::string& text, int32_t& out) {
    size_t i = 0, end = text.size();
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    bool negative = i < end && text[i] == '-';
    if (negative || (i < end && text[i] == '+')) ++i;
    // A lone sign or a blank text has no digits and is no number; out stays as it was.
    if (i == end) return false;
    int64_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value stays far below the int64_t limit however long the
        // text is.
        if (value > 0xFFFFFFFFLL) return false;
    }
    if (negative) value = -value;
    if (value < INT32_MIN) return false;
    // Goes through uint32_t so that both spellings give the same bits: "4294967295" and "-1" both
    // yield -1. A text such as "-2147483649" was already refused above.
    out = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

// The table in `values`, as Load reads it.
HighScoreList TableOf(const CProfileFile::Values& values) {
    // A missing, overlong or unparsable field leaves its half of the entry at the default, an
    // empty name or 0 points, without dropping the other half.
    HighScoreList table;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        auto name = values.find(CProfileFile::Key(CSettings::HighScoreNameKey(i)));
        auto points = values.find(CProfileFile::Key(CSettings::HighScorePointsKey(i)));
        int32_t n = 0;
        if (name != values.end() && name->second.text.size() <= CSettings::MAX_STRING_LENGTH)
            table[i].name = name->second.text;
        if (points != values.end() && ParseNumber(points->second.text, n))
            table[i].points = static_cast<uint32_t>(n);
    }
    return table;
}

void PutTable(CProfileFile::Values& values, const HighScoreList& table) {
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const std::string nameKey = CSettings::HighScoreNameKey(i);
        const std::string pointsKey = CSettings::HighScorePointsKey(i);
        values[CProfileFile::Key(nameKey)] = {nameKey, table[i].name};
        // Points are written as signed numbers: 3000000000 is stored as -1294967296, and
        // ParseNumber with the cast in TableOf restores 3000000000.
        values[CProfileFile::Key(pointsKey)] = {pointsKey, std::to_string(static_cast<int32_t>(table[i].points))};
    }
}

// Our new scores (best first) put into the file's table: each goes above the older equal
// ones, as the new-high-score dialog puts a score in; the best ten stay.
HighScoreList Merge(const HighScoreList& found, const std::vector<HighScoreEntry>& added) {
    // A two-way merge that relies on both inputs being sorted best first. With 500, 300 found and
    // 300 added, the result is 500, the added 300, then the found 300. Ten slots are filled from
    // at least ten entries, so found is not read past its end.
    HighScoreList out;
    size_t f = 0, a = 0;
    for (HighScoreEntry& slot : out) {
        const bool takeAdded = a < added.size() && (f >= found.size() || added[a].points >= found[f].points);
        slot = takeAdded ? added[a++] : found[f++];
    }
    return out;
}

// The entries of `after` that `before` does not hold (each of `before` matches once), in
// the order of `after`.
std::vector<HighScoreEntry> Added(const HighScoreList& before, const HighScoreList& after) {
    std::vector<HighScoreEntry> old(before.begin(), before.end()), added;
    for (const HighScoreEntry& e : after) {
        auto same = std::find_if(old.begin(), old.end(), [&](const HighScoreEntry& o) {
            return o.name == e.name && o.points == e.points;
        });
        // Erasing the match makes duplicates count: if before holds a score once and after holds
        // it twice, the second one is new.
        if (same != old.end()) old.erase(same);
        else added.push_back(e);
    }
    return added;
}

}  // namespace

CSettings::CSettings() : CSettings(DefaultPath()) {}

// No locks are taken on the members here, since no other thread can have the object yet.
// highScores is not filled until Load, but savedTable is set now as the baseline for spotting new
// scores.
CSettings::CSettings(std::string filePath) : path(std::move(filePath)) {
    if (path.empty()) return;  // no home: settings live for this run only
    std::string text;
    bool missing = false;
    if (CProfileFile::ReadFile(path, text, missing)) {
        // Even when Parse reports failure, the lines it understood stay in values and are used.
        unreadableFile = !CProfileFile::Parse(text, values);
    } else {
        // A missing file is the normal first run; only a file that exists but cannot be read
        // counts as unreadable.
        unreadableFile = !missing;
    }
    savedTable = TableOf(values);
    RemoveStaleTemporaries();
}

void CSettings::RemoveStaleTemporaries() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return;
    // Under the lock: another program's save in progress holds it with its temporary file.
    CFileLock lock(path + ".lock");
    // Without the lock a temporary file may belong to a save still in progress, so nothing is
    // removed.
    if (!lock.Held()) return;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (CProfileFile::IsTemporaryOf(path, it->path().filename().string())) {
            // A separate error code, because a failed removal in ec would end the loop and leave
            // the other files behind.
            std::error_code gone;
            fs::remove(it->path(), gone);
        }
    }
}

void CSettings::SetNoticeSink(NoticeSink sink) {
    std::vector<std::string> waiting;
    {
        std::scoped_lock lock(mutex);
        noticeSink = std::move(sink);
        // An empty sink leaves the waiting notices queued for a later one.
        if (noticeSink) waiting.swap(untold);
    }
    // Told after the lock is released, because Tell takes the same non-recursive mutex.
    for (const std::string& text : waiting) Tell(text);
}

void CSettings::Tell(const std::string& text) {
    NoticeSink sink;
    {
        std::scoped_lock lock(mutex);
        if (!noticeSink) {
            untold.push_back(text);
            return;
        }
        // The sink is copied and called without mutex, so it can read settings itself. When Save
        // is the caller, fileMutex is still held at that point.
        sink = noticeSink;
    }
    sink(text);
}

std::string CSettings::DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {  // a relative value is invalid: ignored
        folder = config;
    } else {
        std::string home = HomeFolder();
        if (home.empty()) return "";
        folder = home + "/.config";
    }
    return folder + "/mivara/settings.ini";
}

std::string CSettings::HighScoreNameKey(int index) { return "scname" + std::to_string(index); }
std::string CSettings::HighScorePointsKey(int index) { return "scpts" + std::to_string(index); }

bool CSettings::KeepsUnreadableFile() const {
    std::scoped_lock lock(mutex);
    return unreadableFile;
}

// The values are read first and stored under one lock afterwards, since ReadString and ReadInt
// each take mutex themselves. The whole table in highScores is replaced, including scores set
// there but not yet saved.
void CSettings::Load() {
    std::string skin = ReadString(SKIN_NAME, DEFAULT_SKIN);
    // The game fills the screen (keeping its shape) unless the player turned it off.
    bool stretchOn = ReadInt(STRETCH, 1) == 1;
    // Any number other than 1 means off; a missing or unparsable value falls back to 1, on.
    bool musicOn = ReadInt(MUSIC, 1) == 1;
    HighScoreList table;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        table[i].name = ReadString(HighScoreNameKey(i), "");
        table[i].points = static_cast<uint32_t>(ReadInt(HighScorePointsKey(i), 0));
    }
    std::scoped_lock lock(mutex);
    skinName = skin;
    stretch = stretchOn;
    music = musicOn;
    highScores = table;
}

bool CSettings::Lookup(const std::string& name, std::string& text) const {
    auto it = values.find(CProfileFile::Key(name));
    if (it == values.end()) return false;
    text = it->second.text;
    return true;
}

std::string CSettings::ReadString(const std::string& name, const std::string& fallback) const {
    std::scoped_lock lock(mutex);
    std::string text;
    // A stored empty string is returned as it is; the fallback is for missing or overlong text.
    if (!Lookup(name, text) || text.size() > MAX_STRING_LENGTH) return fallback;
    return text;
}

int32_t CSettings::ReadInt(const std::string& name, int32_t fallback) const {
    std::scoped_lock lock(mutex);
    std::string text;
    int32_t value = 0;
    if (!Lookup(name, text) || !ParseNumber(text, value)) return fallback;
    return value;
}

std::string CSettings::GetString(const std::string& name, const std::string& fallback) const {
    return ReadString(name, fallback);
}

int32_t CSettings::GetInt(const std::string& name, int32_t fallback) const {
    return ReadInt(name, fallback);
}

void CSettings::SetString(const std::string& name, const std::string& value) {
    WriteString(name, value);
}

void CSettings::SetInt(const std::string& name, int32_t value) { WriteInt(name, value); }

bool CSettings::WriteString(const std::string& name, const std::string& value) {
    std::pair<std::string, std::string> pair{name, value};
    return Write(&pair, 1);
}

bool CSettings::WriteInt(const std::string& name, int32_t value) {
    std::pair<std::string, std::string> pair{name, std::to_string(value)};
    return Write(&pair, 1);
}

bool CSettings::WriteAll(const std::vector<std::pair<std::string, std::string>>& pairs) {
    return Write(pairs.data(), pairs.size());
}

bool CSettings::Write(const std::pair<std::string, std::string>* pairs, size_t count) {
    // All names are checked before anything changes, so one bad name rejects the whole batch.
    for (size_t i = 0; i < count; ++i) {
        if (!CProfileFile::ValidName(pairs[i].first)) return false;
    }
    // Held from the memory update to the end of the save, so that two writers reach the file in
    // the order they changed memory.
    std::scoped_lock fileLock(fileMutex);
    {
        std::scoped_lock lock(mutex);
        for (size_t i = 0; i < count; ++i) {
            const std::string key = CProfileFile::Key(pairs[i].first);
            // An existing entry keeps the spelling it was first stored with: writing "name" over
            // "Name" changes the text only.
            auto [it, added] = values.try_emplace(key, CProfileFile::Value{pairs[i].first, ""});
            (void)added;
            it->second.text = pairs[i].second;
            changed[key] = it->second;
        }
    }
    if (path.empty()) return false;
    return Save();
}

bool CSettings::Save() {
    namespace fs = std::filesystem;
    std::string problem;
    {
        // Covers the reread, the merge and the write together; otherwise a save by another program
        // in between would be overwritten.
        CFileLock lock(path + ".lock");
        // What is in the file now: another program may have saved since we read it.
        std::string text;
        bool missing = false;
        CProfileFile::Values found;
        bool unreadable = false;
        if (CProfileFile::ReadFile(path, text, missing)) unreadable = !CProfileFile::Parse(text, found);
        else unreadable = !missing;

        CProfileFile::Values merged;
        HighScoreList table;
        {
            std::scoped_lock guard(mutex);
            // A file we cannot read at all gives nothing to merge with: what we read at start
            // (the lines we could read) stands in for it.
            merged = unreadable && found.empty() ? values : found;
            // Only our own changes go over the file's values, so a value the other program saved
            // wins unless we changed the same one.
            for (const auto& [key, value] : changed) merged[key] = value;
            // After a failed save savedTable is still the old baseline, so the unsaved scores
            // count as added again on the next try.
            table = Merge(TableOf(merged), Added(savedTable, highScores));
            PutTable(merged, table);
        }
        bool keptBad = false;
        int linkError = 0;
        const std::string real = CProfileFile::FinalTarget(path, linkError);
        std::error_code ec;
        if (unreadable && linkError == 0 && fs::is_regular_file(real, ec)) {
            // Keep what we could not read: a hard link costs nothing and survives the rename.
            // (Of the file itself: a link to a symbolic link would be no copy.)
            const std::string backup = path + ".bad";
            // A hard link cannot be created over an existing name, so an older backup has to go
            // first.
            fs::remove(backup, ec);
            fs::create_hard_link(real, backup, ec);
            // Some file systems have no hard links; a plain copy serves there.
            if (ec) fs::copy_file(real, backup, fs::copy_options::overwrite_existing, ec);
            keptBad = !ec && fs::is_regular_file(backup, ec);
        }
        std::string why;
        if (!lock.Held()) {
            why = lock.Error();
        } else if (CProfileFile::WriteAtomically(path, CProfileFile::Format(merged), &why)) {
            std::scoped_lock guard(mutex);
            values = std::move(merged);
            // With both tables equal, the next save finds no new scores until StoreHighScores
            // brings some.
            highScores = savedTable = table;
            // Drops nothing unsaved: changed is filled only under fileMutex, which our caller
            // holds.
            changed.clear();
            unreadableFile = false;
            toldProblem.clear();
            if (keptBad) {
                problem = "The settings file " + path + " could not be read. It was kept as " + path +
                          ".bad, and the game goes on with what it could read.";
            }
        }
        if (!why.empty()) {
            std::scoped_lock guard(mutex);
            if (why == toldProblem) return false;  // the player knows already
            toldProblem = why;
            problem = "Your settings and high scores could not be saved to " + path + ": " + why +
                      ". They are kept while the game runs and saved as soon as that works again.";
        }
    }
    // The lock file is released by now, so another program need not wait while the player is told.
    if (!problem.empty()) Tell(problem);
    std::scoped_lock guard(mutex);
    // toldProblem doubles as the outcome: a successful write has cleared it, a failed one has set
    // it.
    return toldProblem.empty();
}

HighScoreList CSettings::HighScores() const { return Read(highScores); }

// On success highScores becomes the merged table, which can differ from the one passed in when
// another program has saved scores too.
bool CSettings::StoreHighScores(const HighScoreList& table) {
    std::scoped_lock fileLock(fileMutex);
    {
        std::scoped_lock lock(mutex);
        highScores = table;
    }
    if (path.empty()) return false;
    return Save();
}

bool CSettings::Music() const { return Read(music); }
void CSettings::SetMusic(bool on) { Change(music, on); }
bool CSettings::Stretch() const { return Read(stretch); }
void CSettings::SetStretch(bool on) { Change(stretch, on); }
std::string CSettings::SkinName() const { return Read(skinName); }
void CSettings::SetSkinName(const std::string& name) { Change(skinName, name); }
// Load does not fill this value or the table count, session name and player name below; they hold
// their initial values until set.
bool CSettings::Submit() const { return Read(submit); }
void CSettings::SetSubmit(bool on) { Change(submit, on); }
int32_t CSettings::TableCount() const { return Read(tableCount); }
void CSettings::SetTableCount(int32_t count) { Change(tableCount, count); }
std::string CSettings::SessionName() const { return Read(sessionName); }
void CSettings::SetSessionName(const std::string& name) { Change(sessionName, name); }
std::string CSettings::PlayerName() const { return Read(playerName); }
void CSettings::SetPlayerName(const std::string& name) { Change(playerName, name); }
