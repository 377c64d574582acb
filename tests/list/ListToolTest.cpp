/*
 * Runs the MIVARA_LIST program as a real child process and checks it from outside: its exit status
 * for bad options, its help text, and the page a headless Chromium makes of a game reported over
 * HTTP. Child ties a process to the pipe that carries its output. Start comes first, Read gathers
 * what is printed, and Stop or Wait collects the exit status once and forgets the pid. StartList
 * builds on this to learn the port the server chose.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "../settings/TempFolder.h"

extern char** environ;

namespace {

// A program started with its output on a pipe (errors to /dev/null).
struct Child {
    pid_t pid = -1;
    int out = -1;

    bool Start(const std::vector<std::string>& argv) {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of programs started later; a stray copy of the
        // write end there would stop Read from ever seeing the end. The copy dup2 makes at
        // descriptor 1 lacks the flag, so the child keeps its output.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end, or the pipe would never report its end after the
        // child exits.
        close(fds[1]);
        out = fds[0];
        // The pid has no defined value after a failed spawn; -1 keeps Stop and the destructor from
        // signalling a process that isn't ours.
        if (rc != 0) pid = -1;
        return rc == 0;
    }

    // Reads until `stop` appears in the output, the output ends, or `limit` passes.
    std::string Read(const std::string& stop, std::chrono::seconds limit) {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + limit;
        // An empty `stop` means read to the end. It needs its own test because find("") matches at
        // once.
        while (stop.empty() || text.find(stop) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out, POLLIN, 0};
            // The time left is worked out anew each round, so `limit` bounds the whole call and
            // not each wait. On timeout the text read so far is still returned.
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    // Ends it (if it still runs) and returns its exit status, or -1 after a signal.
    int Stop(int signalNumber = SIGTERM) {
        // kill with pid -1 would signal every process this user may signal.
        if (pid <= 0) return -1;
        // A child that has already exited but was not waited for still holds its pid, so the
        // signal changes nothing and waitpid gives the status it exited with.
        kill(pid, signalNumber);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits without a time limit for the child to end by itself. Call it only after a successful
    // Start, and read large output first, since a child blocked on a full pipe never exits.
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A failed ASSERT leaves the test early, with the child still running; it is killed and reaped
    // here. After Stop or Wait the pid is -1 and only the pipe is left to close.
    ~Child() {
        if (pid > 0) Stop(SIGKILL);
        if (out >= 0) close(out);
    }
};

// Returns the port read from the program's first line, or -1. "mivara-list: listening on port
// 40123" gives 40123; atoi stops at the newline.
int StartList(Child& list) {
    if (!list.Start({MIVARA_LIST, "--listen", "127.0.0.1", "--port", "0", "--expiry", "60"}))
        return -1;
    std::string line = list.Read("\n", std::chrono::seconds(10));
    const std::string prefix = "mivara-list: listening on port ";
    if (line.compare(0, prefix.size(), prefix) != 0) return -1;
    return std::atoi(line.c_str() + prefix.size());
}

std::string FindChromium() {
    for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (access(p, X_OK) == 0) return p;
    }
    return "";
}

}  // namespace

TEST(ListTool, RefusesBadOptions) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "http"},
                                          {"--port", "70000"},
                                          {"--expiry", "0"},
                                          {"--expiry"},
                                          {"--listen"},
                                          {"--listen", "not..an-address"},  // refused by the resolver itself
                                          {"--verbose"}}) {
        args.insert(args.begin(), MIVARA_LIST);
        Child list;
        ASSERT_TRUE(list.Start(args));
        // The program path now sits at args[0]. "--listen" with a value makes three arguments and
        // is expected to exit with 1, as the address fails only when used; "--listen" alone makes
        // two and exits with 2, like the other bad options.
        EXPECT_EQ(list.Wait(), args[1] == "--listen" && args.size() == 3 ? 1 : 2) << args[1];
    }
    Child help;
    ASSERT_TRUE(help.Start({MIVARA_LIST, "--help"}));
    EXPECT_NE(help.Read("", std::chrono::seconds(10)).find("--listen ADDRESS"), std::string::npos);
    EXPECT_EQ(help.Wait(), 0);
}

TEST(ListTool, BrowserShowsTheReportedGameWithAJoinLink) {
    Child list;
    int port = StartList(list);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto report = client.Get("/mivara/submitip.php?n=Friday%20%26%20fun&mp=6&pp=0&version=1.0");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);

    std::string url =
        "http://127.0.0.1:" + std::to_string(port) + "/index2.php?url=mivara/showgames&c=1";
    std::string chromium = FindChromium();
    if (chromium.empty()) {
        // The clean exit is checked before the skip too, so a machine without a browser still
        // tests it.
        EXPECT_EQ(list.Stop(), 0);
        GTEST_SKIP() << "chromium is not installed";
    }
    // Declared before `browser`, so it is destroyed after it: the browser is gone before its
    // profile folder object.
    TempFolder profile;
    std::vector<std::string> args = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-dev-shm-usage",
                                     // Nothing but our list on loopback: no name is looked
                                     // up (no DNS query leaves the machine), no proxy asked.
                                     "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
                                     "--no-proxy-server",
                                     "--user-data-dir=" + profile.path};
    if (geteuid() == 0) args.push_back("--no-sandbox");  // chromium refuses root otherwise
    args.push_back("--dump-dom");
    args.push_back(url);
    Child browser;
    ASSERT_TRUE(browser.Start(args));
    std::string dom = browser.Read("", std::chrono::seconds(90));
    browser.Wait();
    EXPECT_NE(dom.find("<a href=\"mivara://127.0.0.1/\">Friday &amp; fun</a>"), std::string::npos)
        << dom;
    EXPECT_EQ(list.Stop(), 0);  // SIGTERM ends the server cleanly
}
