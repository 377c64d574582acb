#pragma once
#include <chrono>
#include <cstdint>

// Milliseconds on the steady clock: for deadlines, never for the time of day.
inline uint64_t SteadyNowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
