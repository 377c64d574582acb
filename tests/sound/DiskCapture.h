#pragma once
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "CSoundPlayer.h"

// What a sound player made while this lives sends to its audio device, kept in a file by
// SDL's disk audio driver: the mix as a player would hear it, in interleaved float stereo.
// Read it once the player is gone and has closed the file.
class CDiskCapture {
public:
    explicit CDiskCapture(std::string file) : path(std::move(file)) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    }
    ~CDiskCapture() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }

    std::vector<float> Read() const {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * 4),
                  reinterpret_cast<char*>(samples.data()));
        return samples;
    }

    // Frames the driver has written so far. It writes a period at a time, mixed or, while
    // the device rests, silent: positions in the file follow the clock, rest or not.
    uint64_t WrittenFrames() const {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) / (2 * sizeof(float)) : 0;
    }
    bool WaitWritten(uint64_t from, uint64_t frames) const {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (WrittenFrames() < from + frames)
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    // Waits until the player has mixed `frames` more than `from` (the disk driver keeps
    // about the pace of a sound card); false after ten seconds.
    static bool WaitMixed(const CSoundPlayer& player, uint64_t from, uint64_t frames) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (player.MixedFrames() < from + frames)
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    // The loudest sample of frames [from, to) of a capture (0 when the range is empty).
    static float Peak(const std::vector<float>& mix, uint64_t from, uint64_t to) {
        float peak = 0;
        for (uint64_t i = from * 2; i < to * 2 && i < mix.size(); ++i)
            peak = std::max(peak, std::fabs(mix[i]));
        return peak;
    }

    // The first frame that is not silent (the capture's length when all is).
    static uint64_t FirstSound(const std::vector<float>& mix) {
        size_t i = 0;
        while (i < mix.size() && mix[i] == 0.0f) ++i;
        return i / 2;
    }

private:
    std::string path;
};
