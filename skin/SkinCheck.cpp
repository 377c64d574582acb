/*
 * Tests a loaded skin step by step and returns the first reason found against it. SkinRefusal goes
 * from the ini file to the screen size, the layouts and the block pictures they need, then to the
 * cell geometry and the picture bounds. The order matters: LayoutRefusal compares cells with a
 * screen size already known to be positive, and the block picture test needs the size sets
 * gathered from the layouts.
 */
#include "SkinCheck.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CSkin.h"
#include "ImageFiles.h"
#include "TableGeometry.h"

namespace {

const char* const SIZE_SET_NAMES[SIZE_SETS] = {"big", "medium", "small"};

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Every picture file the skin names, with the value that named it.
std::vector<std::string> PictureValues(const CSkin& skin) {
    std::vector<std::string> out{skin.background.file};
    // An absent button contributes no names, so its files cannot cause a refusal.
    for (const SkinButton& b : skin.buttons)
        if (b.present) out.insert(out.end(), {b.file1, b.file2, b.file3});
    for (const SkinSizeSet& z : skin.sizeSets) {
        for (const SkinArrow& a : z.arrows) out.push_back(a.file);
        out.insert(out.end(), z.blockFiles.begin(), z.blockFiles.end());
        out.insert(out.end(), z.specialFiles.begin(), z.specialFiles.end());
        out.insert(out.end(), z.spellFiles.begin(), z.spellFiles.end());
    }
    return out;
}

// The cells of each table of each layout, edges included, within the screen.
std::string LayoutRefusal(const CSkin& skin) {
    const int64_t width = skin.general.screenx, height = skin.general.screeny;
    for (int32_t n = 1; n <= SKIN_SLOTS; ++n) {
        if (!skin.layoutGiven[n]) continue;
        for (int32_t slot = 0; slot < n; ++slot) {
            const int64_t left = skin.LayoutCellX(n, slot, 0);
            // The column one past the last gives the right edge of the last cell; TABLE_ROWS does
            // the same for the bottom.
            const int64_t right = skin.LayoutCellX(n, slot, TABLE_COLUMNS);
            const int64_t top = skin.LayoutCellY(n, slot, 0);
            const int64_t bottom = skin.LayoutCellY(n, slot, TABLE_ROWS);
            // The comparisons of right with left and bottom with top also refuse cells with no
            // extent or a reversed one.
            if (left < 0 || top < 0 || right <= left || bottom <= top || right > width || bottom > height)
                return "its layout for " + std::to_string(n) + (n == 1 ? " table" : " tables") +
                       " puts table " + std::to_string(slot + 1) + " (" + Size(left, top) + " to " +
                       Size(right, bottom) + ") outside its " + Size(width, height) +
                       " screen, where the falling piece would not be seen";
        }
    }
    return "";
}

}  // namespace

std::string SkinRefusal(const CSkin& skin) {
    if (!skin.IniRead()) {
        if (skin.IniTooLarge())
            return "its skin.ini is larger than " + std::to_string(CPrivateProfile::MAX_FILE_BYTES >> 20) + " MB";
        return "its skin.ini cannot be read";
    }
    if (skin.general.screenx <= 0 || skin.general.screeny <= 0)
        return "its skin.ini gives no screen size (screenx and screeny of [general])";
    bool anyLayout = false;
    bool setUsed[SIZE_SETS] = {};
    // Layouts are indexed by their number of tables, so counting starts at 1 and entry 0 is not
    // consulted.
    for (int32_t n = 1; n <= SKIN_SLOTS; ++n) {
        if (!skin.layoutGiven[n]) continue;
        anyLayout = true;
        // Only the first n slots of a layout for n tables count. The clamp keeps the index within
        // setUsed: a mode of 5 marks the small set.
        for (int32_t slot = 0; slot < n; ++slot)
            setUsed[std::clamp<int32_t>(skin.layouts[n][slot].mode, 0, SIZE_SETS - 1)] = true;
    }
    if (!anyLayout) return "it has no table layout (no section 1p to 16p)";
    for (int z = 0; z < SIZE_SETS; ++z) {
        // A size set that no given layout uses may lack block pictures.
        if (!setUsed[z]) continue;
        for (int i = 0; i < BLOCK_PICTURES; ++i) {
            const std::string path = skin.SkinFilePath(skin.sizeSets[z].blockFiles[i]);
            std::error_code ec;
            // With the error code passed in, a failed file query returns false instead of
            // throwing, and the picture counts as missing.
            if (path.empty() || !std::filesystem::is_regular_file(path, ec))
                return "its [" + std::string(SIZE_SET_NAMES[z]) + "] block picture p" + std::to_string(i) +
                       " is missing";
        }
    }
    const std::string layout = LayoutRefusal(skin);
    if (!layout.empty()) return layout;
    // Covers the size sets no layout uses as well, so an oversized picture there still refuses the
    // skin. Values that give no path are passed over.
    for (const std::string& value : PictureValues(skin)) {
        const std::string path = skin.SkinFilePath(value);
        if (path.empty()) continue;
        const std::string broken = PictureBoundBroken(path);
        if (!broken.empty()) return "its picture " + value + " " + broken;
    }
    return "";
}
