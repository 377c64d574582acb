/*
 * Trims, tests and compares player names, the last two with ICU's Unicode data. The functions
 * share no state and do not call one another, so a caller that wants the trimmed name tested
 * passes that in.
 */
#include "PlayerNames.h"

#include <unicode/uchar.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <memory>

namespace PlayerNames {

std::string Trimmed(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // For "  Ana " first is 2 and the last non-space 4, so 4 - 2 + 1 = 3 characters stay.
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

bool Visible(const std::string& name) {
    const auto* text = reinterpret_cast<const uint8_t*>(name.data());
    const int32_t length = static_cast<int32_t>(name.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(text, i, length, c);
        // Malformed UTF-8 gives a negative c; U8_NEXT has already moved i on, so the loop still
        // ends.
        if (c < 0) continue;
        if (u_isUWhiteSpace(c) || u_iscntrl(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
            u_charType(c) == U_FORMAT_CHAR)
            continue;
        return true;
    }
    return false;
}

std::string Skeleton(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> checker(uspoof_open(&status), uspoof_close);
    if (U_FAILURE(status)) return "";
    char out[256];
    const int32_t n = uspoof_getSkeletonUTF8(checker.get(), 0, name.data(), static_cast<int32_t>(name.size()), out,
                                             sizeof out, &status);
    // A skeleton must be shorter than the 256-byte buffer; a longer one gives "", not a cut one
    // that could match another name.
    if (U_FAILURE(status) || n < 0 || n >= static_cast<int32_t>(sizeof out)) return "";
    return std::string(out, static_cast<size_t>(n));
}

}  // namespace PlayerNames
