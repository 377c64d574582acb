// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a BMP file: the header check lets through only pictures that fit the limits,
// and SDL's reader, given only those, makes a surface of the size the header said.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "BmpFiles.h"
#include "FuzzInput.h"
#include "ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SDL_Surface* s = LoadBmpData(data, size);
    if (!s) return 0;
    FUZZ_CHECK(BmpHeaderAcceptable(data, size));
    FUZZ_CHECK(s->w >= 1 && s->h >= 1 && s->w <= MAX_PICTURE_SIDE && s->h <= MAX_PICTURE_SIDE);
    FUZZ_CHECK(static_cast<int64_t>(s->w) * s->h <= MAX_PICTURE_PIXELS);
    SDL_FreeSurface(s);
    return 0;
}
