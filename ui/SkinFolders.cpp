/*
 * Collects skin names from one or more folders and looks a name up by its beginning. The
 * single-folder overload wraps its argument in a vector, so both share one scan, sort and limit.
 * The lookup returns an index into the list it was given, so that index holds only while the list
 * is unchanged.
 */
#include "SkinFolders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {
int CompareWithoutCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}
}  // namespace

std::vector<std::string> ListSkinFolders(const std::string& skinsFolder) {
    return ListSkinFolders(std::vector<std::string>{skinsFolder});
}

std::vector<std::string> ListSkinFolders(const std::vector<std::string>& skinsFolders) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const std::string& skinsFolder : skinsFolders) {
        if (skinsFolder.empty()) continue;
        std::error_code error;
        fs::directory_iterator it(skinsFolder, error), end;
        // Every entry is checked; a folder that cannot be read simply lists nothing more.
        for (; !error && it != end; it.increment(error)) {
            // Kept apart from the loop's own error, so that one unreadable entry is skipped
            // without ending the scan.
            std::error_code ignored;
            if (!it->is_directory(ignored)) continue;
            if (!fs::is_regular_file(it->path() / "skin.ini", ignored)) continue;
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = CompareWithoutCase(a, b);
        // The byte order settles "Skin" against "skin", so exact duplicates end up side by side,
        // as std::unique needs.
        return order != 0 ? order < 0 : a < b;
    });
    // Duplicates go before the cut, so they use up none of the limit.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.size() > MAX_LISTED_SKINS) names.resize(MAX_LISTED_SKINS);
    return names;
}

int FindSkinByPrefix(const std::vector<std::string>& names, const std::string& prefix) {
    for (size_t i = 0; i < names.size(); ++i) {
        // An empty prefix matches the first name, if there is one.
        if (names[i].size() >= prefix.size() &&
            CompareWithoutCase(names[i].substr(0, prefix.size()), prefix) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
