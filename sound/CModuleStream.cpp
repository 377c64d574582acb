#include "CModuleStream.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <vector>

#include "FileReading.h"

std::unique_ptr<CModuleStream> CModuleStream::Load(const std::string& path) {
    const auto data = ReadFileUpTo(path, MAX_MUSIC_FILE_BYTES);
    if (!data || data->empty())
        return nullptr;
    try {
        auto module = std::make_unique<openmpt::module>(*data);
        module->set_repeat_count(-1);  // background music loops until it is stopped
        // Cubic interpolation: within 36 dB of the default 8-tap filter on our pieces, under
        // the music, for about 60 % of the rendering's cost (make bench: bench_sound).
        module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 4);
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

double CModuleStream::PositionSeconds() const {
    return module->get_position_seconds();
}

void CModuleStream::Render(float* out, size_t frames, int rate, float gain) {
    size_t done = 0;
    try {
        while (done < frames) {
            const size_t got = module->read_interleaved_stereo(rate, frames - done, out + done * 2);
            if (got == 0)
                break;
            done += got;
        }
    } catch (...) {
        // never let a decoder fault escape into the audio thread
    }
    std::fill(out + done * 2, out + frames * 2, 0.0f);
    if (gain != 1.0f)
        for (size_t i = 0; i < done * 2; ++i) out[i] *= gain;
}
