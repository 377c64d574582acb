// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What a hub on one interface would see: every UDP payload that crosses it, both ways,
// read from a packet socket on a thread until destroyed. Construct inside the namespace
// (CHomeNetwork::RunIn). Needs root.
class CLinkCapture {
public:
    explicit CLinkCapture(const std::string& interface);
    ~CLinkCapture();
    CLinkCapture(const CLinkCapture&) = delete;
    CLinkCapture& operator=(const CLinkCapture&) = delete;

    bool Running() const { return fd >= 0; }
    std::vector<std::vector<uint8_t>> Payloads() const;

private:
    int fd = -1;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::vector<std::vector<uint8_t>> payloads;
    std::thread thread;
};
