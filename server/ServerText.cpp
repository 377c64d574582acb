/*
 * Builds the countdown line and cleans typed text byte by byte.
 */
#include "ServerText.h"

#include <cmath>

std::string ServerText::RoundStartsIn(double seconds) {
    // Rounds up, so 9.2 gives 10; the tiny subtraction keeps 10.0000000001 from becoming 11.
    const long whole = std::lround(std::ceil(seconds - 1e-9));
    return "Round starts in " + std::to_string(whole < 0 ? 0 : whole) + " s";
}

std::string ServerText::Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Compared unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed char and
        // count as control characters.
        if (u < 0x20 || u == 0x7f)
            c = '?';
    }
    return out;
}
