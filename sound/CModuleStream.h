#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace openmpt {
class module;
}

// One loaded piece of module music, rendered by libopenmpt as interleaved float stereo and
// repeated without end. Rendering happens on the audio thread; loading and freeing on the
// caller's thread while the stream is not attached to the mixer.
class CModuleStream {
public:
    // nullptr when the file is missing or libopenmpt cannot read it.
    static std::unique_ptr<CModuleStream> Load(const std::string& path);
    ~CModuleStream();
    CModuleStream(const CModuleStream&) = delete;
    CModuleStream& operator=(const CModuleStream&) = delete;

    // Fills `frames` stereo frames at `rate` Hz, scaled by `gain` (0..1). Always fills the
    // whole buffer: whatever the module does not give is silence.
    void Render(float* out, size_t frames, int rate, float gain);
    double DurationSeconds() const;
    double PositionSeconds() const;

private:
    explicit CModuleStream(std::unique_ptr<openmpt::module> module);
    std::unique_ptr<openmpt::module> module;
};
