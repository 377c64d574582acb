/*
 * Keeps settings as text in a map under lower-case names, with a mutex held around each access.
 * The integer methods convert to and from text and go through the string methods, which do the
 * locking; taking the non-recursive mutex in them too would deadlock.
 */
#include "CMemorySettings.h"

#include <cctype>
#include <cstdlib>

std::string CMemorySettings::Key(const std::string& name) {
    std::string key = name;
    // tolower is undefined for negative values, hence the cast to unsigned char.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string CMemorySettings::GetString(const std::string& name, const std::string& fallback) const {
    std::scoped_lock lock(mutex);
    auto it = values.find(Key(name));
    return it == values.end() ? fallback : it->second;
}

int32_t CMemorySettings::GetInt(const std::string& name, int32_t fallback) const {
    const std::string text = GetString(name, "");
    if (text.empty())
        return fallback;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The text must be a number to its end: "12" gives 12, "12x" the fallback.
    return *end == '\0' ? static_cast<int32_t>(v) : fallback;
}

void CMemorySettings::SetString(const std::string& name, const std::string& value) {
    std::scoped_lock lock(mutex);
    values[Key(name)] = value;
}

void CMemorySettings::SetInt(const std::string& name, int32_t value) {
    SetString(name, std::to_string(value));
}
