// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CChildProcess.h"

// mivara-server (or another of our programs) started in a network namespace, its log read
// on a thread of its own as it comes (so the program never waits on a full pipe).
class CServerProgram {
public:
    CServerProgram(const std::string& ns, const std::vector<std::string>& argv);
    ~CServerProgram();

    bool Started() const { return process && process->Started(); }
    pid_t Pid() const { return process ? process->Pid() : -1; }
    // The first group of the first line matching `pattern`, waiting up to `limit`; "" if none.
    std::string WaitFor(const std::string& pattern, std::chrono::seconds limit = std::chrono::seconds(30));
    // Lines so far matching `pattern`.
    size_t Count(const std::string& pattern) const;
    std::vector<std::string> Lines() const;

private:
    std::unique_ptr<CChildProcess> process;
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    bool stop = false;
    std::thread reader;
};

// A process's processor time so far, in seconds (user and system).
double ProcessorSeconds(pid_t pid);
