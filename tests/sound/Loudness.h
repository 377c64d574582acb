#pragma once
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The loudness of interleaved float stereo by EBU R 128 (libebur128): integrated over the
// whole, the loudest 400 ms moment (read every 100 ms), and the highest sample.
struct Loudness {
    double integrated = -HUGE_VAL, momentaryMax = -HUGE_VAL, peak = 0;

    static Loudness Of(const std::vector<float>& stereo, int rate) {
        Loudness l;
        ebur128_state* st =
            ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_M);
        const size_t step = static_cast<size_t>(rate) / 10;
        for (size_t at = 0; at < stereo.size() / 2; at += step) {
            ebur128_add_frames_float(st, stereo.data() + at * 2, std::min(step, stereo.size() / 2 - at));
            double m;
            if (ebur128_loudness_momentary(st, &m) == EBUR128_SUCCESS && std::isfinite(m))
                l.momentaryMax = std::max(l.momentaryMax, m);
        }
        ebur128_loudness_global(st, &l.integrated);
        ebur128_destroy(&st);
        for (float v : stereo) l.peak = std::max(l.peak, static_cast<double>(std::fabs(v)));
        return l;
    }
};
