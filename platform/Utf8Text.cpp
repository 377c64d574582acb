/*
 * DecodeAt holds the rules for a valid sequence, and the validity check, counting and cutting all
 * rest on it through two small helpers. Counting and cutting step over a bad byte singly, so they
 * agree on where characters begin even in broken text. Append is the reverse direction, from code
 * point to bytes.
 */
#include "Utf8Text.h"

namespace utf8 {
namespace {

// Length of the valid sequence starting at s[i], or 0 when none starts there.
size_t SequenceAt(const std::string& s, size_t i) {
    size_t n = 0;
    return DecodeAt(s, i, n) < 0 ? 0 : n;
}

size_t StepAt(const std::string& s, size_t i) {
    const size_t n = SequenceAt(s, i);
    return n ? n : 1;
}

}  // namespace

// On -1 the length may already have been changed, so callers test the result before using it.
int DecodeAt(const std::string& s, size_t i, size_t& length) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    unsigned min;
    if (c < 0x80) return length = 1, c;
    if ((c & 0xE0) == 0xC0) {
        length = 2, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, min = 0x10000;
    } else {
        return -1;
    }
    // Must come before the loop, which reads the following bytes unchecked.
    if (i + length > s.size()) return -1;
    // The shift leaves just the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    unsigned cp = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<int>(cp);
}

bool IsValid(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = SequenceAt(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string Normalised(const std::string& s) {
    if (IsValid(s)) return s;
    std::string out;
    // The unsigned loop variable matters: a signed char from 0x80 up would be negative and Append
    // would skip it.
    for (unsigned char c : s) Append(out, c);
    return out;
}

size_t CharCount(const std::string& s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += StepAt(s, i)) ++count;
    return count;
}

// Asking for more characters than there are gives the full byte length.
size_t PrefixBytes(const std::string& s, size_t chars) {
    size_t i = 0;
    for (; i < s.size() && chars > 0; --chars) i += StepAt(s, i);
    return i;
}

std::string LastChars(const std::string& s, size_t chars) {
    const size_t count = CharCount(s);
    if (chars >= count) return s;
    return s.substr(PrefixBytes(s, count - chars));
}

void DropLast(std::string& s) {
    const size_t count = CharCount(s);
    if (count) s.resize(PrefixBytes(s, count - 1));
}

void Append(std::string& s, int cp) {
    // A code point that UTF-8 cannot carry adds nothing, leaving the string as it was.
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace utf8
