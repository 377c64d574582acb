// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

using AttackClock = std::chrono::steady_clock;

inline double SecondsSince(AttackClock::time_point start) {
    return std::chrono::duration<double>(AttackClock::now() - start).count();
}

// One line of the run's figures: what was measured beside what it must be.
inline void Figure(const std::string& what, const std::string& got, const std::string& goal, bool met) {
    std::printf("[attack] %-58s %-34s goal: %s%s\n", what.c_str(), got.c_str(), goal.c_str(),
                met ? "" : "  <-- NOT MET");
    std::fflush(stdout);
}

inline std::string Format(const char* f, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, f, a, b, c);
    return text;
}
