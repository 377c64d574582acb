/*
 * Starts a program with pipes on its standard input and output, reads its lines against a deadline
 * and ends it in the destructor. Output arrives in chunks that collect in `pending`, from which
 * ReadLine cuts one line at a time; WaitForLine repeats ReadLine within one overall deadline. A
 * pid of -1 means there is no child to wait for or kill.
 */
#include "CChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

CChildProcess::CChildProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child, which would otherwise hold its
    // own input open and never see it end. The copies made by dup2 below lose the flag and stay
    // open.
    if (args.empty() || pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With this end still open here, reading would never report end of file after the child exits.
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
}

CChildProcess::~CChildProcess() {
    if (toChild >= 0) close(toChild);
    toChild = -1;
    // Time to clean up after itself (the gateway takes its rules down), however busy the
    // machine: a child that closes its input ends at once on its own.
    for (int i = 0; i < 800 && pid > 0; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            // The child is reaped, so its number may be reused; -1 keeps Kill away from it.
            pid = -1;
            break;
        }
        // 800 rounds of 25 ms make about 20 seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    Kill();
    if (fromChild >= 0) close(fromChild);
}

std::string CChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (fromChild < 0 || left.count() <= 0) return "";
        pollfd p{fromChild, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fromChild, buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            return "";
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}

std::string CChildProcess::WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        const std::string line = ReadLine(left);
        // An empty line also comes back as "", so only `ended` stops the search early.
        if (line.empty() && ended) return "";
        if (line.rfind(prefix, 0) == 0) return line;
    }
}

void CChildProcess::Tell(const std::string& line) {
    if (toChild < 0) return;
    const std::string text = line + "\n";
    if (write(toChild, text.data(), text.size()) < 0) return;
}

void CChildProcess::Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie is left.
    waitpid(pid, nullptr, 0);
    pid = -1;
}
