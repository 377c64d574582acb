// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG pictures through libjpeg (the 6b interface). The decoding itself runs in a function
// that holds no object with a destructor, since the library's errors leave it by longjmp.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CMessageBoxes.h"
#include "FileReading.h"
#include "ImageFiles.h"

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

constexpr const char* JPEG_FAILURE_CAPTION = "JPEG Fatal Error";
// What the library may use for its own work on one picture (multi-scan files keep the whole
// picture's coefficients): far above any skin picture, low enough that a damaged header
// cannot take the machine's memory.
constexpr long JPEG_WORK_MEMORY = 512L * 1024 * 1024;

struct ErrorTrap {
    jpeg_error_mgr manager;  // first: the library sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnFatalError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    info->err->format_message(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// The library reads past the end of a cut-off file by padding it, and reports damaged data
// only as warnings: those are errors for a picture of ours.
void OnMessage(j_common_ptr info, int level) {
    if (level != -1) return;
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)
        OnFatalError(info);
    info->err->num_warnings++;
}

// Top-down rows, padded as PixelBuffer rows are; grown as the scanlines come, so that a
// header promising a huge picture costs nothing until the data is really there.
struct Rows {
    uint8_t* data = nullptr;
    size_t capacity = 0;
    size_t rowSize = 0;
    int width = 0;
    int height = 0;
};

enum Outcome { DECODED, REFUSED, LIBRARY_ERROR };

Outcome DecodeInto(jpeg_decompress_struct* info, ErrorTrap* trap, FILE* file, const uint8_t* data,
                   size_t size, Rows* rows) {
    info->err = jpeg_std_error(&trap->manager);
    trap->manager.error_exit = OnFatalError;
    trap->manager.emit_message = OnMessage;
    trap->message[0] = '\0';
    if (setjmp(trap->jump)) {
        jpeg_destroy_decompress(info);
        return LIBRARY_ERROR;
    }
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = JPEG_WORK_MEMORY;
    if (file)
        jpeg_stdio_src(info, file);
    else
        jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    if (!PictureSizeAllowed(info->image_width, info->image_height)) {
        jpeg_destroy_decompress(info);
        return REFUSED;
    }
    jpeg_start_decompress(info);
    const int components = info->output_components;
    // Four-component (CMYK) pictures have no meaning on the screen.
    if (components != 1 && components != 3) {
        jpeg_destroy_decompress(info);
        return REFUSED;
    }
    rows->width = static_cast<int>(info->output_width);
    rows->rowSize = PixelBuffer::RowSize(rows->width);
    JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                 info->output_width * components, 1);
    while (info->output_scanline < info->output_height) {
        jpeg_read_scanlines(info, line, 1);
        const size_t need = (static_cast<size_t>(rows->height) + 1) * rows->rowSize;
        if (need > rows->capacity) {
            size_t grown = rows->capacity ? rows->capacity * 2 : rows->rowSize * 16;
            if (grown < need) grown = need;
            void* bigger = std::realloc(rows->data, grown);
            if (!bigger) {
                jpeg_destroy_decompress(info);
                return REFUSED;
            }
            rows->data = static_cast<uint8_t*>(bigger);
            rows->capacity = grown;
        }
        uint8_t* out = rows->data + static_cast<size_t>(rows->height) * rows->rowSize;
        std::memset(out, 0, rows->rowSize);
        const JSAMPLE* in = line[0];
        for (int x = 0; x < rows->width; ++x, out += 3) {
            if (components == 3) {
                out[0] = in[2], out[1] = in[1], out[2] = in[0];
                in += 3;
            } else {
                out[0] = out[1] = out[2] = *in++;
            }
        }
        rows->height++;
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return DECODED;
}

// The size a JPEG's header gives; no object with a destructor here (longjmp).
bool ReadJpegSize(jpeg_decompress_struct* info, ErrorTrap* trap, FILE* file, int64_t* width, int64_t* height) {
    info->err = jpeg_std_error(&trap->manager);
    trap->manager.error_exit = OnFatalError;
    trap->manager.emit_message = OnMessage;
    if (setjmp(trap->jump)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    *width = info->image_width;
    *height = info->image_height;
    jpeg_destroy_decompress(info);
    return true;
}

std::optional<PixelBuffer> Decode(FILE* file, const uint8_t* data, size_t size,
                                  CMessageBoxes* boxes) {
    jpeg_decompress_struct info;
    ErrorTrap trap;
    Rows rows;
    const Outcome outcome = DecodeInto(&info, &trap, file, data, size, &rows);
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(rows.data, &std::free);
    if (outcome == LIBRARY_ERROR) {
        if (boxes) boxes->Post(JPEG_FAILURE_CAPTION, trap.message, CMessageBoxes::ERROR_BOX);
        return std::nullopt;
    }
    if (outcome != DECODED || rows.width <= 0 || rows.height <= 0) return std::nullopt;
    PixelBuffer buffer;
    buffer.width = rows.width;
    buffer.height = rows.height;
    buffer.data.resize(rows.rowSize * rows.height);
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(&buffer.data[(rows.height - 1 - y) * rows.rowSize], rows.data + y * rows.rowSize,
                    rows.rowSize);
    return buffer;
}

}  // namespace

std::optional<PixelBuffer> DecodeJpeg(const std::string& path, CMessageBoxes* boxes) {
    if (!PlainFileUpTo(path, MAX_PICTURE_FILE_BYTES)) return std::nullopt;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    return Decode(file.get(), nullptr, 0, boxes);
}

std::optional<PixelBuffer> DecodeJpegData(const uint8_t* data, size_t size, CMessageBoxes* boxes) {
    if (!data) size = 0;
    static const uint8_t nothing = 0;
    return Decode(nullptr, data ? data : &nothing, size, boxes);
}

bool JpegPictureSize(const std::string& path, int64_t& width, int64_t& height) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    jpeg_decompress_struct info;
    ErrorTrap trap;
    return ReadJpegSize(&info, &trap, file.get(), &width, &height);
}
