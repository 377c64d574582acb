// SPDX-License-Identifier: GPL-3.0-or-later
#include "CServerProgram.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "CHomeNetwork.h"

CServerProgram::CServerProgram(const std::string& ns, const std::vector<std::string>& argv) {
    // Its log goes to standard error: through the shell onto the one pipe, the shell's
    // process becoming the program's.
    std::string command = "exec";
    for (const std::string& a : argv) command += " '" + a + "'";
    command += " 2>&1";
    CHomeNetwork::RunIn(ns, [&] { process = std::make_unique<CChildProcess>(std::vector<std::string>{"sh", "-c", command}); });
    reader = std::thread([this] {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (stop) return;
            }
            const std::string line = process->ReadLine(std::chrono::milliseconds(200));
            if (line.empty()) continue;
            std::lock_guard<std::mutex> guard(mutex);
            lines.push_back(line);
        }
    });
}

CServerProgram::~CServerProgram() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        stop = true;
    }
    reader.join();
    process->Kill();
}

std::string CServerProgram::WaitFor(const std::string& pattern, std::chrono::seconds limit) {
    const std::regex re(pattern);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    size_t seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            for (; seen < lines.size(); ++seen) {
                std::smatch m;
                if (std::regex_search(lines[seen], m, re)) return m.size() > 1 ? m[1].str() : lines[seen];
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

size_t CServerProgram::Count(const std::string& pattern) const {
    const std::regex re(pattern);
    std::lock_guard<std::mutex> guard(mutex);
    size_t n = 0;
    for (const std::string& l : lines) n += std::regex_search(l, re);
    return n;
}

std::vector<std::string> CServerProgram::Lines() const {
    std::lock_guard<std::mutex> guard(mutex);
    return lines;
}

double ProcessorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {  // fields 14 and 15: utime, stime
        if (i == 14) user = std::stoull(f);
        if (i == 15) system = std::stoull(f);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
