/*
 * Writes the text to a temporary file beside the target and renames it over the target once it is
 * complete.
 */
#include "CStateReport.h"

#include <cstdio>

bool CStateReport::Update(const std::string& text) {
    if (path.empty() || text == last) return true;
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    // Remembered only after success, so the same text is tried again after a failure.
    last = text;
    return true;
}
