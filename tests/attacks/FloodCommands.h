// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The flooding tools' input: "flood KIND N" sends N messages that `make` builds for KIND
// (empty: a KIND it does not know) through `send`, at 3000 a second, then prints "flooded";
// any other line goes to `other`. Returns when standard input closes.
inline void ReadFloodCommands(const std::function<std::vector<uint8_t>(const std::string&, int)>& make,
                              const std::function<void(const std::vector<uint8_t>&)>& send,
                              const std::function<void(const std::string&)>& other) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, kind;
        int count = 0;
        words >> command >> kind >> count;
        if (command != "flood") {
            other(line);
            continue;
        }
        if (make(kind, 0).empty()) continue;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            if (i % 30 == 0) std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (i / 30)));
            send(make(kind, i));
        }
        std::cout << "flooded" << std::endl;
    }
}
