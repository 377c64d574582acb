// SPDX-License-Identifier: GPL-3.0-or-later
// The bounds every picture reader keeps, and the check a skin's pictures go through before
// the skin is taken.
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "ImageFiles.h"

namespace {

bool EndsWith(const std::string& path, const char* ending) {
    const size_t n = std::strlen(ending);
    // The length test comes first, so the pointer stays inside the path. Case does not matter:
    // "A.BMP" ends with ".bmp".
    return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ending) == 0;
}

}  // namespace

bool PictureSizeAllowed(int64_t width, int64_t height) {
    // Both sides are held to MAX_PICTURE_SIDE before they are multiplied, so huge header values do
    // not reach the product.
    return width >= 1 && height >= 1 && width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
           width * height <= MAX_PICTURE_PIXELS;
}

// An empty answer means that no bound was found broken, not that the picture can be decoded: a
// missing file, one that is not a regular file and a header that cannot be read give it too.
std::string PictureBoundBroken(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    if (static_cast<uint64_t>(st.st_size) > MAX_PICTURE_FILE_BYTES)
        return "is larger than " + std::to_string(MAX_PICTURE_FILE_BYTES >> 20) + " MB";
    int64_t width = 0, height = 0;
    bool known = false;
    if (EndsWith(path, ".bmp"))
        known = BmpPictureSize(path, width, height);
    else if (EndsWith(path, "jpg"))
        known = JpegPictureSize(path, width, height);
    else
        known = NetpbmPictureSize(path, width, height);
    if (!known || PictureSizeAllowed(width, height)) return "";
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(MAX_PICTURE_PIXELS) + " (each side at most " + std::to_string(MAX_PICTURE_SIDE) +
           ") a picture may have";
}
