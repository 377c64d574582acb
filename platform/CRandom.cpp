/*
 * Advances one 32-bit state under a mutex and returns bits 16 to 30, so each draw moves the shared
 * sequence.
 */
#include "CRandom.h"

void CRandom::Seed(uint32_t seed) {
    std::scoped_lock lock(mutex);
    state = seed;
}

int CRandom::Next() {
    std::scoped_lock lock(mutex);
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

int CRandom::RandRange(int a, int b) {
    const int64_t r = Next();
    return a + static_cast<int>(r * (static_cast<int64_t>(b) - a) / 32768);
}
