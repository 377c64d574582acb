// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a skin.ini: the reader answers every question without crashing, texts stay
// within their limit, names compare without case, and no file value of a loaded skin
// leads out of the skin's folder.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CPrivateProfile.h"
#include "CSkin.h"
#include "FuzzInput.h"

namespace {

constexpr const char* SKIN_NAME = "fuzzed";
constexpr int32_t LAST_COLUMN = 6;
constexpr int32_t LAST_ROW = 14;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The program folder of the loaded skins, made once and removed when the run ends.
struct TempProgramFolder {
    std::string path;
    TempProgramFolder() {
        char pattern[] = "/tmp/mivara-fuzz-skin-XXXXXX";
        if (!mkdtemp(pattern)) FuzzFail("mkdtemp", __FILE__, __LINE__);
        path = pattern;
        const std::string skins = path + "/Skins";
        if (mkdir(skins.c_str(), 0700) != 0 || mkdir((skins + "/" + SKIN_NAME).c_str(), 0700) != 0)
            FuzzFail("mkdir", __FILE__, __LINE__);
    }
    ~TempProgramFolder() {
        unlink(IniPath().c_str());
        rmdir((path + "/Skins/" + SKIN_NAME).c_str());
        rmdir((path + "/Skins").c_str());
        rmdir(path.c_str());
    }
    std::string IniPath() const { return path + "/Skins/" + SKIN_NAME + "/skin.ini"; }
};

// The section and key names the text itself uses, as far as a quick look can tell.
void CheckProfile(std::string_view text) {
    CPrivateProfile profile;
    profile.Parse(text);
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            section = line.substr(1, line.find(']') == std::string::npos ? 0 : line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = profile.GetString(section, key, "<none>");
        FUZZ_CHECK(value.size() <= CPrivateProfile::MAX_PROFILE_TEXT);
        FUZZ_CHECK(value == profile.GetString(Upper(section), Upper(key), "<none>"));
        FUZZ_CHECK(profile.HasKey(section, key) || value == "<none>");
        const int32_t number = profile.GetInt(section, key, -7);
        FUZZ_CHECK(number == profile.GetInt(Upper(section), Upper(key), -7));
        if (!profile.HasKey(section, key)) FUZZ_CHECK(number == -7);
    }
}

// A path the skin may open: inside its folder, with no way back up.
void CheckInsideFolder(const CSkin& skin, const std::string& value) {
    const std::string path = skin.SkinFilePath(value);
    if (path.empty()) return;
    FUZZ_CHECK(path.compare(0, skin.Folder().size(), skin.Folder()) == 0);
    const std::string relative = path.substr(skin.Folder().size());
    FUZZ_CHECK(!relative.empty() && relative[0] != '/');
    FUZZ_CHECK(relative.find('\\') == std::string::npos);
    FUZZ_CHECK(("/" + relative + "/").find("/../") == std::string::npos);
}

void CheckSkin(const TempProgramFolder& folder, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(folder.IniPath().c_str(), "wb");
    if (!f) FuzzFail("skin.ini", __FILE__, __LINE__);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CSkin skin(folder.path);
    skin.LoadSkin(SKIN_NAME);
    FUZZ_CHECK(skin.chatzone.nbrrow >= 1 && skin.chatzone.nbrrow <= MAX_ZONE_ROWS);
    for (int32_t n = -1; n <= SKIN_SLOTS + 1; ++n) {
        for (int32_t s = -1; s <= n; ++s) {
            const SkinSlot& slot = skin.LayoutSlot(n, s);
            FUZZ_CHECK(slot.mode >= 0 && slot.mode < SIZE_SETS);
            (void)skin.LayoutCellX(n, s, LAST_COLUMN);
            (void)skin.LayoutCellY(n, s, LAST_ROW);
        }
    }
    std::vector<std::string> files = {skin.background.file, skin.score.font.file};
    for (const SkinButton& b : skin.buttons) files.insert(files.end(), {b.file1, b.file2, b.file3});
    for (const SkinSizeSet& z : skin.sizeSets) {
        files.insert(files.end(), z.blockFiles.begin(), z.blockFiles.end());
        files.insert(files.end(), z.specialFiles.begin(), z.specialFiles.end());
        for (const SkinArrow& a : z.arrows) files.push_back(a.file);
    }
    for (const std::string& file : files) CheckInsideFolder(skin, file);
    // Any text at all as a file value.
    CheckInsideFolder(skin, std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempProgramFolder folder;
    CheckProfile(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckSkin(folder, data, size);
    return 0;
}
