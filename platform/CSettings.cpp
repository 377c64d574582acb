#include "CSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

std::string CSettings::HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    struct passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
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
    if (i == end) return false;
    int64_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > 0xFFFFFFFFLL) return false;
    }
    if (negative) value = -value;
    if (value < INT32_MIN) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

}  // namespace

CSettings::CSettings() : CSettings(DefaultPath()) {}

CSettings::CSettings(std::string filePath) : path(std::move(filePath)) {
    if (path.empty()) return;  // no home: settings live for this run only
    std::string text;
    bool missing = false;
    if (CProfileFile::ReadFile(path, text, missing)) {
        unreadableFile = !CProfileFile::Parse(text, values);
    } else {
        unreadableFile = !missing;
    }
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

void CSettings::Load() {
    std::string skin = ReadString(SKIN_NAME, DEFAULT_SKIN);
    bool stretchOn = ReadInt(STRETCH, 0) == 1;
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
    for (size_t i = 0; i < count; ++i) {
        if (!CProfileFile::ValidName(pairs[i].first)) return false;
    }
    std::scoped_lock fileLock(fileMutex);
    std::string text;
    bool keepOldFile = false;
    {
        std::scoped_lock lock(mutex);
        for (size_t i = 0; i < count; ++i) {
            auto [it, added] = values.try_emplace(CProfileFile::Key(pairs[i].first),
                                                  CProfileFile::Value{pairs[i].first, ""});
            (void)added;
            it->second.text = pairs[i].second;
        }
        text = CProfileFile::Format(values);
        keepOldFile = unreadableFile;
    }
    if (path.empty()) return false;

    if (keepOldFile) {
        // Keep what we could not read: a hard link costs nothing and survives the rename.
        namespace fs = std::filesystem;
        std::error_code ec;
        std::string backup = path + ".bad";
        fs::remove(backup, ec);
        fs::create_hard_link(path, backup, ec);
        if (ec) fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
    }
    if (!CProfileFile::WriteAtomically(path, text)) return false;
    std::scoped_lock lock(mutex);
    unreadableFile = false;
    return true;
}

HighScoreList CSettings::HighScores() const { return Read(highScores); }

bool CSettings::StoreHighScores(const HighScoreList& table) {
    std::pair<std::string, std::string> pairs[2 * HIGH_SCORE_COUNT];
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        pairs[2 * i] = {HighScoreNameKey(i), table[i].name};
        pairs[2 * i + 1] = {HighScorePointsKey(i),
                            std::to_string(static_cast<int32_t>(table[i].points))};
    }
    Change(highScores, table);
    return Write(pairs, 2 * HIGH_SCORE_COUNT);
}

bool CSettings::Music() const { return Read(music); }
void CSettings::SetMusic(bool on) { Change(music, on); }
bool CSettings::Stretch() const { return Read(stretch); }
void CSettings::SetStretch(bool on) { Change(stretch, on); }
std::string CSettings::SkinName() const { return Read(skinName); }
void CSettings::SetSkinName(const std::string& name) { Change(skinName, name); }
bool CSettings::Submit() const { return Read(submit); }
void CSettings::SetSubmit(bool on) { Change(submit, on); }
int32_t CSettings::TableCount() const { return Read(tableCount); }
void CSettings::SetTableCount(int32_t count) { Change(tableCount, count); }
std::string CSettings::SessionName() const { return Read(sessionName); }
void CSettings::SetSessionName(const std::string& name) { Change(sessionName, name); }
std::string CSettings::PlayerName() const { return Read(playerName); }
void CSettings::SetPlayerName(const std::string& name) { Change(playerName, name); }
