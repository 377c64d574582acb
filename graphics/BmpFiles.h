#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

// BMP pictures through SDL's reader, but only after their header has been checked: SDL
// makes the whole surface from the header before it reads a pixel, so a 25-byte file that
// claims 65535 × 65535 pixels would cost gigabytes.
//
// Accepted: the header sizes of Windows and OS/2 bitmaps, 1 plane, 1/4/8/16/24/32 bits per
// pixel, uncompressed, RLE8, RLE4 or bit fields; each side 1..MAX_PICTURE_SIDE; at most
// MAX_PICTURE_PIXELS pixels, the file at most MAX_PICTURE_FILE_BYTES; the pixels inside the file: an uncompressed picture's rows all
// there, a run-length one at most RLE_PIXELS_PER_BYTE pixels for each byte of data.

constexpr int64_t RLE_PIXELS_PER_BYTE = 64;  // an RLE8 run may say 255 pixels in 2 bytes

// Whether the bytes are a BMP whose header holds up against its size.
bool BmpHeaderAcceptable(const uint8_t* data, size_t size);
// The picture in the file, or nullptr (missing, too large, refused or damaged). The caller
// frees it with SDL_FreeSurface.
SDL_Surface* LoadBmpFile(const std::string& path);
SDL_Surface* LoadBmpData(const uint8_t* data, size_t size);
