// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-synth: writes the game's sound effects (fx0.wav..fx30.wav) and its module music
// into a folder, normally the program's media folder at build time.
//   mivara-synth <folder> [--list]
#include <cstdio>
#include <cstring>
#include <string>

#include "Effects.h"
#include "Songs.h"
#include "WavFile.h"

// Returns 2 for a missing folder argument, 1 at the first file that fails and 0 when all are
// written. Files written before a failure stay in the folder.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <media folder> [--list]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Recognised only as the second argument, directly after the folder.
    const bool list = argc > 2 && std::strcmp(argv[2], "--list") == 0;
    for (int i = 0; i < effects::COUNT; ++i) {
        const dsp::Wave wave = effects::Make(i);
        const std::string path = folder + "/fx" + std::to_string(i) + ".wav";
        if (!WriteWav(path, wave, effects::RATE)) {
            std::fprintf(stderr, "mivara-synth: cannot write %s\n", path.c_str());
            return 1;
        }
        if (list)
            std::printf("fx%-2d %5.2f s  peak %5.3f  rms %5.3f  %s\n", i,
                        static_cast<double>(wave.size()) / effects::RATE, dsp::Peak(wave),
                        dsp::Rms(wave), effects::Describe(i));
    }
    // Each song is composed just before it is written. xm::Write also returns false when the
    // module breaks a limit of the format, so the message below does not always point to a disk
    // problem.
    for (const songs::Song& song : songs::All()) {
        const std::string path = folder + "/" + song.fileName;
        if (!xm::Write(path, song.make())) {
            std::fprintf(stderr, "mivara-synth: cannot write %s\n", path.c_str());
            return 1;
        }
        if (list)
            std::printf("%s\n", song.fileName);
    }
    return 0;
}
