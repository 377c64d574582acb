/*
 * Reads the media folder afresh for every pick, keeps the regular files whose names end like a
 * module, and draws one at random from the sorted list. Between picks only the index of the last
 * draw is remembered; it is a position in that sorted list, not a name.
 */
#include "CMusicPicker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "CRandom.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool CMusicPicker::IsModuleName(const std::string& name) {
    static const char* const EXTENSIONS[] = {".mo3", ".xm", ".it", ".s3m", ".mod"};
    const std::string lower = Lower(name);
    for (const char* ext : EXTENSIONS) {
        const std::string e(ext);
        // Strictly longer, so a bare ".mod" is refused and the subtraction cannot wrap. "A.XM" has
        // 4 characters against 3 and is compared from position 1.
        if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> CMusicPicker::ListModuleFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsModuleName(name))
            continue;
        struct stat info;
        if (stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    // Cut after sorting, so which files stay does not depend on the order readdir gives.
    if (names.size() > MAX_FILES)
        names.resize(MAX_FILES);
    return names;
}

std::string CMusicPicker::Pick(const std::string& folder) {
    const std::vector<std::string> names = ListModuleFiles(folder);
    if (names.empty())
        return NO_MUSIC;
    const int count = static_cast<int>(names.size());
    // With a single file the loop below would never end once lastIndex is 0.
    if (count == 1) {
        lastIndex = 0;
        return names[0];
    }
    int index;
    do {
        index = random.RandRange(0, count);
    } while (index == lastIndex);
    lastIndex = index;
    return names[static_cast<size_t>(index)];
}
