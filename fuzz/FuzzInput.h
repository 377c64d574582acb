// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a fuzzer's bytes as a script of small steps. Past the end every read gives zeros,
// so a script cut short still means something and never reads outside the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class CFuzzInput {
public:
    CFuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool Empty() const { return at >= size; }

    uint8_t Byte() { return at < size ? data[at++] : 0; }

    // A little-endian 32-bit value.
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }

    // A small number most of the time (a table, a column, a spell), any value otherwise:
    // one byte, sign-extended, unless it is 0x80, which is followed by a full 32-bit value.
    int32_t Small() {
        const auto b = static_cast<int8_t>(Byte());
        return b == INT8_MIN ? Int() : b;
    }

    // Up to `count` of the remaining bytes.
    std::vector<uint8_t> Bytes(size_t count) {
        const size_t n = at < size ? std::min(count, size - at) : 0;
        std::vector<uint8_t> out(data + at, data + at + n);
        at += n;
        return out;
    }

    std::string Text(size_t count) {
        const std::vector<uint8_t> b = Bytes(count);
        return std::string(b.begin(), b.end());
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// Stops the run with the rule that broke: libFuzzer keeps the input and prints the stack.
[[noreturn]] inline void FuzzFail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken rule: %s\n", file, line, what);
    std::abort();
}
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) FuzzFail(#condition, __FILE__, __LINE__); \
    } while (0)
