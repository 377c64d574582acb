// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the settings file, then the game's own use of it: values read with their
// defaults, a few values and new high scores saved, the file read again. Whatever the file
// held, nothing crashes, the table stays sorted best first, and what this program saved is
// what a second reader finds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CProfileFile.h"
#include "CSettings.h"
#include "FuzzInput.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/mivara-fuzz-settings-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

bool Sorted(const HighScoreList& table) {
    for (int i = 1; i < HIGH_SCORE_COUNT; ++i)
        if (table[i - 1].points < table[i].points) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzInput in(data, size);
    const size_t fileBytes = in.Byte() * 8u;
    const std::string text = in.Text(fileBytes);
    const std::string file = Folder() + "/settings.ini";
    std::filesystem::remove(file + ".bad");
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    CSettings settings(file);
    settings.Load();
    (void)settings.SkinName();
    (void)settings.GetInt(CSettings::MUSIC, 1);
    const std::string name = in.Text(in.Byte() % 40);
    const std::string value = in.Text(in.Byte());
    const bool stored = settings.WriteString(name.empty() ? "Player Name" : name, value);
    HighScoreList table = settings.HighScores();
    const uint32_t points = static_cast<uint32_t>(in.Int());
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        if (table[i].points <= points) {
            for (int k = HIGH_SCORE_COUNT - 1; k > i; --k) table[k] = table[k - 1];
            table[i] = {in.Text(in.Byte() % 20), points};
            break;
        }
    }
    settings.StoreHighScores(table);
    FUZZ_CHECK(Sorted(settings.HighScores()) || !Sorted(table));

    CSettings again(file);
    again.Load();
    FUZZ_CHECK(!again.KeepsUnreadableFile());
    // (A high-score value written by hand is the table's to rewrite.)
    const std::string key = CProfileFile::Key(name);
    const bool tableValue = key.rfind("scname", 0) == 0 || key.rfind("scpts", 0) == 0;
    if (stored && !tableValue && value.size() <= CSettings::MAX_STRING_LENGTH)
        FUZZ_CHECK(again.GetString(name.empty() ? "Player Name" : name, "?") == value);
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        FUZZ_CHECK(again.HighScores()[i].points == settings.HighScores()[i].points);
        FUZZ_CHECK(again.HighScores()[i].name == settings.HighScores()[i].name);
    }
    return 0;
}
