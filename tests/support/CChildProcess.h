#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A program the test starts with a pipe on its input and output: lines are read from it and
// told to it. Closing its input asks it to end; the destructor gives it a moment, then kills it.
class CChildProcess {
public:
    // argv[0] is looked up on PATH when it has no slash.
    explicit CChildProcess(const std::vector<std::string>& argv);
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    // The next line it prints, without the newline; "" when none came in time.
    std::string ReadLine(std::chrono::milliseconds timeout);
    // Reads lines until one begins with `prefix`; that line, or "".
    std::string WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout);
    void Tell(const std::string& line);
    void Kill();

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string pending;
    bool ended = false;  // its output closed
};
