/*
 * Converts the text of skin values into colours, flags and integers. Colours and integers share
 * one decimal parser that returns two results from the same digits: one wrapped for the low bits
 * of a colour field, one saturated for an integer. Malformed text gives a value rather than an
 * error, so callers get no sign of it.
 */
#include "SkinValueRules.h"

#include <cctype>
#include <cstddef>
#include <limits>

namespace {

// Parses text[pos, end): blanks, a sign, digits. The magnitude
// is accumulated modulo 2^32 (for the low bits of a colour field) and saturated (for an
// integer), so no input overflows.
struct Decimal {
    uint32_t wrapped = 0;
    int64_t saturated = 0;
};

Decimal ParseDecimal(const std::string& text, size_t pos, size_t end) {
    Decimal d;
    while (pos < end && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // This is 2^31, one more than the largest int32_t, so that "-2147483648" keeps its full
    // magnitude.
    constexpr int64_t LIMIT = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    uint32_t wrapped = 0;
    int64_t magnitude = 0;
    while (pos < end && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        const int digit = text[pos] - '0';
        wrapped = wrapped * 10u + static_cast<uint32_t>(digit);
        // Growth stops once the limit is passed, so the magnitude stays below about ten times
        // 2^31, well within 64 bits. The digits are still consumed for the wrapped value.
        if (magnitude <= LIMIT) magnitude = magnitude * 10 + digit;
        ++pos;
    }
    if (magnitude > LIMIT) magnitude = LIMIT;
    d.wrapped = negative ? 0u - wrapped : wrapped;
    d.saturated = negative ? -magnitude : magnitude;
    return d;
}

}  // namespace

uint32_t ColourFromText(const std::string& text) {
    uint32_t colour = 0;
    size_t pos = 0;
    for (int field = 0; field < 3 && pos <= text.size(); ++field) {
        size_t comma = text.find(',', pos);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        // "10,20,30" gives 10 + 5120 + 1966080 = 1971210. A field of 300 counts as 44, and -1 as
        // 255.
        colour |= (ParseDecimal(text, pos, end).wrapped & 0xFFu) << (8 * field);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return colour;
}

bool IsTrueText(const std::string& text) {
    static const char TRUE_TEXT[] = "TRUE";
    // The length must match exactly, so "TRUE " with a trailing blank is false.
    if (text.size() != sizeof(TRUE_TEXT) - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != TRUE_TEXT[i]) return false;
    }
    return true;
}

int32_t DecimalFromText(const std::string& text) {
    const Decimal d = ParseDecimal(text, 0, text.size());
    // The parser allows a positive 2^31, which does not fit: "2147483648" becomes 2147483647 here.
    if (d.saturated > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (d.saturated < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d.saturated);
}
