/*
 * Turns the text of an INI file into a map of sections and keys, then answers lookups from memory.
 * Load reads the file and passes it to Parse; the getters go through Find. Names are lowered both
 * when stored and when looked up, which is what makes them match without case.
 */
#include "CPrivateProfile.h"

#include <cstdint>

#include "FileReading.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

#include "SkinValueRules.h"

namespace {

// The carriage return counts as a blank, so Trim removes it from lines ending in CR LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool CPrivateProfile::Load(const std::string& path) {
    sections.clear();
    // Worked out before the read, so the flag is also set when Load returns false.
    tooLarge = PlainFileUpTo(path, SIZE_MAX) && !PlainFileUpTo(path, MAX_FILE_BYTES);
    const auto bytes = ReadFileUpTo(path, MAX_FILE_BYTES);
    if (!bytes) return false;
    Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return true;
}

void CPrivateProfile::Parse(std::string_view text) {
    sections.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::set<std::string> seen;
    std::map<std::string, std::string>* current = nullptr;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = Trim(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // After a broken or repeated header the keys that follow belong to no section, not to
            // the one before.
            current = nullptr;
            if (close == std::string_view::npos) continue;
            std::string name = Lower(Trim(line.substr(1, close - 1)));
            // Only the first section of a name is read, as the original reader did.
            if (seen.insert(name).second) current = &sections[name];
            continue;
        }
        const size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        const std::string key = Lower(Trim(line.substr(0, equals)));
        if (key.empty()) continue;
        std::string_view value = Trim(line.substr(equals + 1));
        // The length test keeps a lone quote from counting as a pair. Blanks inside the quotes
        // stay, since trimming came first.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // emplace leaves an existing key alone, so the first occurrence wins.
        current->emplace(key, std::string(value));
    }
}

// The pointer leads into the map and holds only until the next Load, Parse or Clear.
const std::string* CPrivateProfile::Find(const std::string& section, const std::string& key) const {
    const auto s = sections.find(Lower(section));
    if (s == sections.end()) return nullptr;
    const auto k = s->second.find(Lower(key));
    return k == s->second.end() ? nullptr : &k->second;
}

bool CPrivateProfile::HasKey(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
}

std::string CPrivateProfile::GetString(const std::string& section, const std::string& key,
                                       const std::string& fallback) const {
    const std::string* value = Find(section, key);
    // A key present with an empty value gives empty text here, whereas GetInt then takes the
    // fallback.
    const std::string& text = value ? *value : fallback;
    return text.substr(0, MAX_PROFILE_TEXT);
}

int32_t CPrivateProfile::GetInt(const std::string& section, const std::string& key,
                                int32_t fallback) const {
    const std::string* value = Find(section, key);
    if (!value || value->empty()) return fallback;
    return DecimalFromText(*value);
}
