// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-icongen FOLDER: writes the game's icon into FOLDER as the desktop's icon theme
// wants it: hicolor/SIZExSIZE/apps/NAME.png for each size and hicolor/scalable/apps/NAME.svg.
// mivara-icongen --png BMP PNG: turns a picture of the render tool into PNG (screenshots).
// mivara-icongen --bmp SIZE BMP: the icon as a 32-bit BMP with its transparency, which the
// game shows as its window's icon.
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "IconArt.h"

namespace {

// The PNG files and the SVG share this base name. `main` adds the extension, so a change here
// renames both kinds alike.
constexpr const char* ICON_NAME = "org.mivara.Mivara";
// Sides in pixels. Each one gives a folder and a PNG from its own `RenderIcon` call, so no size is
// scaled from another.
constexpr int SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool WritePng(const std::string& path, int size) {
    const std::vector<uint8_t> pixels = RenderIcon(size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 makes libpng take the rows as packed: at size 16 a row is 16 * 4 = 64
    // bytes. The call returns 0 on failure.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

bool BmpToPng(const char* bmp, const char* png) {
    SDL_Surface* loaded = SDL_LoadBMP(bmp);
    if (loaded == nullptr) return false;
    // ABGR8888 names the channels from the high bits down, so on a little-endian machine the bytes
    // lie in memory as R, G, B, A, the order PNG_FORMAT_RGBA reads. The conversion makes a new
    // surface, so the loaded one is freed whether or not it worked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba->w);
    image.height = static_cast<png_uint_32>(rgba->h);
    image.format = PNG_FORMAT_RGBA;
    // The pitch is passed because SDL may pad its rows. The result is kept in a variable so that
    // the surface is freed on success and failure alike.
    const bool written =
        png_image_write_to_file(&image, png, 0, rgba->pixels, rgba->pitch, nullptr) != 0;
    SDL_FreeSurface(rgba);
    return written;
}

bool WriteBmp(const char* path, int size) {
    std::vector<uint8_t> pixels = RenderIcon(size);
    // The surface borrows the pixels and does not copy them, so `pixels` must outlive it. The
    // pitch is four bytes per pixel, 192 at size 48.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                              SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) return false;
    const bool written = SDL_SaveBMP(surface, path) == 0;
    SDL_FreeSurface(surface);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--bmp") {
        // `atoi` gives 0 for text that is no number, which the test below turns away before
        // anything is drawn. The upper limit of 1024 keeps the pixels within 4 MiB.
        const int size = std::atoi(argv[2]);
        if (size > 0 && size <= 1024 && WriteBmp(argv[3], size)) return 0;
        std::fprintf(stderr, "mivara-icongen: cannot write %s\n", argv[3]);
        return 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--png") {
        if (BmpToPng(argv[2], argv[3])) return 0;
        std::fprintf(stderr, "mivara-icongen: cannot turn %s into %s\n", argv[2], argv[3]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: mivara-icongen FOLDER | --png BMP PNG | --bmp SIZE BMP\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = fs::path(argv[1]) / "hicolor";
    // Takes the errors of `create_directories`, which would otherwise throw. A folder that could
    // not be made shows up when the file in it cannot be written; one that already exists is no
    // error.
    std::error_code error;
    for (int size : SIZES) {
        const fs::path folder = root / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder, error);
        const std::string file = (folder / (std::string(ICON_NAME) + ".png")).string();
        if (!WritePng(file, size)) {
            std::fprintf(stderr, "mivara-icongen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const fs::path scalable = root / "scalable" / "apps";
    fs::create_directories(scalable, error);
    std::ofstream svg(scalable / (std::string(ICON_NAME) + ".svg"));
    svg << IconSvg();
    // A file that could not be opened leaves the stream failed and the output above does nothing,
    // so this check catches that too.
    if (!svg) {
        std::fprintf(stderr, "mivara-icongen: cannot write the SVG icon\n");
        return 1;
    }
    return 0;
}
