// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a JPEG picture: refused (with at most one message) or decoded, never a crash.
#include <cstddef>
#include <cstdint>

#include "CMessageBoxes.h"
#include "ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMessageBoxes boxes;
    const auto picture = DecodeJpegData(data, size, &boxes);
    if (boxes.Count() > 1) __builtin_trap();
    if (picture && (boxes.Count() != 0 || picture->data.size() != picture->RowSize() * picture->height))
        __builtin_trap();
    return 0;
}
