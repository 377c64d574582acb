/*
 * Starts child programs with posix_spawnp and collects each one with waitpid, normally on a
 * detached thread. Open and Restart only put together an argument vector; Start does the work and
 * returns the child's id or -1. How the child ends is not reported to the caller.
 */
#include "CProcessLauncher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace {

void Reap(pid_t pid) {
    // A signal can interrupt the wait before the child has ended, so only EINTR leads to another
    // try.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

CProcessLauncher::CProcessLauncher(std::string openerProgram, std::string programFile)
    : opener(std::move(openerProgram)), program(std::move(programFile)) {}

std::string CProcessLauncher::ThisProgram() {
    char buffer[4096];
    // readlink adds no NUL; the string below is built from the length it returns.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "/proc/self/exe";
    std::string path(buffer, static_cast<size_t>(n));
    // A file replaced while we run (an update) is only reachable through the link itself.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        return "/proc/self/exe";
    }
    return path;
}

pid_t CProcessLauncher::Start(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, which outlive the spawn call. The cast is needed
    // because the interface takes char*, though it does not change the text.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child gets plain signal handling (the game may ignore SIGPIPE) and none of the
    // game's sockets or files.
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    // A child inherits the calling thread's blocked signals; the empty mask unblocks them all.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without these flags the mask and the default set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Closes descriptors 3 and up in the child; it still shares stdin, stdout and stderr with the
    // game.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return -1;

    try {
        std::thread(Reap, pid).detach();
    } catch (const std::system_error&) {
        Reap(pid);  // no thread to spare: wait here rather than leave a zombie
    }
    return pid;
}

pid_t CProcessLauncher::Open(const std::string& target) const {
    if (target.empty() || target[0] == '-') return -1;
    return Start({opener, target});
}

pid_t CProcessLauncher::Restart(const std::vector<std::string>& arguments) const {
    // By convention the first argument is the program itself; the caller's arguments start at
    // index 1.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Start(argv);
}
