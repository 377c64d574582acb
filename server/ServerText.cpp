/*
 * Words round times for the chat, with countdowns rounded up and elapsed time rounded down to
 * whole seconds, and masks control characters for the log.
 */
#include "ServerText.h"

#include <cmath>

std::string ServerText::RoundStartsIn(double seconds) {
    // 9.2 shows as 10; the small subtraction keeps 10.0000000001 from showing as 11.
    const long whole = std::lround(std::ceil(seconds - 1e-9));
    return "Round starts in " + std::to_string(whole < 0 ? 0 : whole) + " s";
}

std::string ServerText::PlayFromNextRound(uint64_t roundMs) {
    const uint64_t seconds = roundMs / 1000;
    const std::string ss = std::to_string(seconds % 60);
    return "This round has run " + std::to_string(seconds / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss +
           ": you play from the next round";
}

std::string ServerText::Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = '?';
    }
    return out;
}
