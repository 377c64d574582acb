#include "CModuleStream.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>

std::unique_ptr<CModuleStream> CModuleStream::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::vector<char> data((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
    if (data.empty())
        return nullptr;
    try {
        auto module = std::make_unique<openmpt::module>(data);
        module->set_repeat_count(-1);  // background music loops until it is stopped
        return std::unique_ptr<CModuleStream>(new CModuleStream(std::move(module)));
    } catch (...) {
        // libopenmpt reports unreadable files by throwing; for the game that is just no music.
        return nullptr;
    }
}

CModuleStream::CModuleStream(std::unique_ptr<openmpt::module> module) : module(std::move(module)) {}

CModuleStream::~CModuleStream() = default;

double CModuleStream::DurationSeconds() const {
    return module->get_duration_seconds();
}

void CModuleStream::Render(int16_t* out, size_t frames, int rate, float gain) {
    scratch.resize(frames * 2);
    size_t done = 0;
    try {
        while (done < frames) {
            const size_t got =
                module->read_interleaved_stereo(rate, frames - done, scratch.data() + done * 2);
            if (got == 0)
                break;
            done += got;
        }
    } catch (...) {
        // never let a decoder fault escape into the audio thread
    }
    std::fill(scratch.begin() + static_cast<std::ptrdiff_t>(done * 2), scratch.end(), 0.0f);
    for (size_t i = 0; i < frames * 2; ++i) {
        const float v = std::clamp(scratch[i] * gain, -1.0f, 1.0f);
        out[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
}
