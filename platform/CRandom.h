#pragma once
#include <cstdint>
#include <mutex>

// The game's one 15-bit pseudo-random generator (values 0..32767), shared by the engine,
// the in-process server, the screen and the music picker. A linear congruential
// generator: the same seed always gives the same game. Thread-safe.
class CRandom {
public:
    static constexpr int MAX_VALUE = 32767;

    explicit CRandom(uint32_t seed = 1) : state(seed) {}
    void Seed(uint32_t seed);
    int Next();
    // a + floor(Next() * (b - a) / 32768): a value from a to b - 1 (a when b <= a).
    int RandRange(int a, int b);

private:
    std::mutex mutex;
    uint32_t state;
};
