/*
 * Keeps a copy of the last picture to tell whether the next one differs.
 */
#include "FrameSchedule.h"

#include <cstring>

bool CPictureMemory::Update(const void* pixels, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(pixels);
    if (copy.size() != bytes) {
        copy.assign(p, p + bytes);
        return true;
    }
    constexpr size_t BLOCK = 4096;
    size_t at = 0;
    while (at < bytes) {
        const size_t n = bytes - at < BLOCK ? bytes - at : BLOCK;
        if (std::memcmp(copy.data() + at, p + at, n) != 0) break;
        at += n;
    }
    if (at == bytes) return false;
    // Blocks before `at` matched, so a first difference at byte 5000 copies from 4096 on.
    std::memcpy(copy.data() + at, p + at, bytes - at);
    return true;
}
