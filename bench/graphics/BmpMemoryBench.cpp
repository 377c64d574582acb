// SPDX-License-Identifier: GPL-3.0-or-later
// What a hostile picture costs: the resident memory after the game's BMP reader has been
// given each file (the goal: under 100 MB for any file up to 1 MB), and what the same file
// would cost through SDL's reader alone, in a child process so that this one stays small.
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BmpFiles.h"

namespace {

std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bits, uint32_t compression, size_t dataBytes) {
    const uint32_t palette = bits <= 8 ? 4u << bits : 0;
    const uint32_t offset = 54 + palette;
    std::vector<uint8_t> b(offset + dataBytes, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    return b;
}

long PeakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Loads `file` in a child process with the given reader; its peak resident memory in MB,
// -1 when it did not live to say.
long PeakInChild(const std::vector<uint8_t>& file, bool checked) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        SDL_Surface* s = checked ? LoadBmpData(file.data(), file.size())
                                 : SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
        if (s) SDL_FreeSurface(s);
        const long peak = PeakResidentMb();
        (void)!write(pipeFds[1], &peak, sizeof peak);
        _exit(0);
    }
    close(pipeFds[1]);
    long peak = -1;
    if (read(pipeFds[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return peak;
}

}  // namespace

int main() {
    // A 25-byte file would do for SDL; the header alone is checked the same way.
    std::vector<uint8_t> huge = Header(65535, 65535, 24, 0, 0);
    std::vector<uint8_t> rle = Header(16000, 16000, 8, 1, 1024);
    std::vector<uint8_t> full = Header(600, 580, 24, 0, 600 * 3 * 580);  // about 1 MB, valid
    std::vector<uint8_t> bits = Header(2896, 2896, 1, 0, 364 * 2896);    // 1 MB of 1-bit pixels
    struct {
        const char* what;
        std::vector<uint8_t>* file;
    } files[] = {{"65535 x 65535 header", &huge}, {"1 KB RLE8 of 16000 x 16000", &rle},
                 {"1 MB of 24-bit pixels", &full}, {"1 MB of 1-bit pixels", &bits}};
    std::printf("bmp: peak resident memory of a process that reads the file\n");
    for (const auto& f : files) {
        const long ours = PeakInChild(*f.file, true);
        const long sdl = PeakInChild(*f.file, false);
        std::printf("bmp: %-28s %6zu bytes: game's reader %4ld MB (goal < 100), SDL alone %5ld MB%s\n", f.what,
                    f.file->size(), ours, sdl, sdl < 0 ? " (killed)" : "");
    }
    return 0;
}
