// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a Netpbm picture: refused or decoded, never a crash or a runaway allocation.
#include <cstddef>
#include <cstdint>

#include "ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto picture = DecodeNetpbmData(data, size);
    if (picture && picture->data.size() != picture->RowSize() * picture->height) __builtin_trap();
    return 0;
}
