// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-server and mivara-list as programs: signals, the online list's heartbeat and expiry,
// and rooms that play among bots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "GameEvents.h"
#include "NetplayFixture.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the test's own environment.
extern char** environ;

namespace {

// A program with its standard output and error on one pipe, ended with the test.
class CProgram {
public:
    // If the pipe cannot be made, pid and out stay -1 and the destructor has nothing to do. Both
    // pipe ends close on exec, so a second program started by the same test does not inherit them;
    // the copies made on 1 and 2 stay open in the child.
    explicit CProgram(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<char*> args;
        // posix_spawn wants pointers to non-const char. They point into the caller's strings,
        // which outlive the call.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        // Standard input is at its end from the start, so the child cannot wait for the terminal
        // the tests run in.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The error comes back as the return value, and pid is then unspecified, so it is set back
        // to -1 for the destructor.
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end: while it is open, read would never report the end
        // of the output after the child has exited.
        close(fds[1]);
        out = fds[0];
    }
    ~CProgram() {
        // Signal sets pid to -1 once it has collected the child, so only a program still
        // uncollected is killed and waited for here.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
    }
    // Reads until a line matches `pattern`; its first group, or "" when the time is up.
    std::string WaitFor(const std::string& pattern,
                        std::chrono::seconds limit = std::chrono::seconds(60)) {
        const std::regex re(pattern);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Lines already received are used up before the pipe is read again, and a match leaves the
        // lines behind it in pending. The next call therefore goes on after the matched line, and
        // two calls with the same pattern find two different lines. A line without its newline yet
        // is not looked at.
        for (;;) {
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                text += line + "\n";
                std::smatch m;
                if (std::regex_search(line, m, re))
                    return m.size() > 1 ? m[1].str() : line;
            }
            // The time left is worked out anew for each read, so a program that keeps printing
            // other lines cannot stretch the limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char buffer[4096];
            const ssize_t n = read(out, buffer, sizeof buffer);
            // Zero means that the program has closed its output, usually by exiting, so waiting on
            // would be useless.
            if (n <= 0)
                return "";
            pending.append(buffer, static_cast<size_t>(n));
        }
    }
    // Sends the signal, waits for the end without a time limit and returns the exit code, or -1
    // for a program ended by a signal. Number 0 delivers nothing, so it just waits for a program
    // that exits by itself. It needs a running child and gives it up, so call it once per program.
    int Signal(int number) {
        kill(pid, number);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Started() const { return pid > 0; }
    std::string text;  // every line read so far

private:
    pid_t pid = -1;
    int out = -1;
    std::string pending;
};

// The group is the port: the tests ask for port 0 and learn only from this line where a room has
// opened.
const std::string PORT_LINE = "room .*: open on UDP port ([0-9]+)";

// The games on the list's JSON.
nlohmann::json Listed(int listPort) {
    httplib::Client client("127.0.0.1", listPort);
    auto res = client.Get("/mivara/games.json");
    // A failed request gives an empty list, so the loops that poll can simply ask again.
    if (!res || res->status != 200)
        return nlohmann::json::array();
    return nlohmann::json::parse(res->body, nullptr, false).value("games", nlohmann::json::array());
}

}  // namespace

TEST(ServerProgram, HelpAndBadOptions) {
    CProgram help({MIVARA_SERVER, "--help"});
    EXPECT_NE(help.WaitFor("--bots N"), "");
    EXPECT_EQ(help.Signal(0), 0);
    CProgram bad({MIVARA_SERVER, "--tables", "99"});
    EXPECT_NE(bad.WaitFor("bad value for --tables"), "");
    // A bad option exits with 2, apart from the 0 of --help.
    EXPECT_EQ(bad.Signal(0), 2);
}

TEST(ServerProgram, SigtermClosesEveryRoomWithGmStopAndExitsCleanly) {
    CProgram server({MIVARA_SERVER, "--rooms", "2", "--port", "0", "--private", "--no-console"});
    std::vector<std::unique_ptr<CNetPlayer>> players;
    // Each pass takes the next port line, so Ann and Bob sit in different rooms and both rooms are
    // seen to close.
    for (const char* name : {"Ann", "Bob"}) {
        const std::string port = server.WaitFor(PORT_LINE);
        ASSERT_NE(port, "") << server.text;
        players.push_back(std::make_unique<CNetPlayer>(name));
        ASSERT_TRUE(players.back()->Join("127.0.0.1:" + port));
        ASSERT_GE(players.back()->WaitForTable(), 0);
    }
    EXPECT_EQ(server.Signal(SIGTERM), 0);
    // The server process is gone by now. Each player must have received the stop message itself
    // and also turned it into the event that ends the game.
    for (auto& p : players) {
        EXPECT_TRUE(p->tap.WaitFor([](const TapState& s) {
            return !s.Games(GameMessageKind::STOP).empty();
        })) << p->name;
        EXPECT_TRUE(p->sink.WaitFor(
            [](const SinkState& s) { return s.Count(GameEventType::CONNECTION_OVER) > 0; }));
    }
}

TEST(ServerProgram, ARoomsHeartbeatKeepsItListedAndItsSilenceLetsItExpire) {
    CProgram list({MIVARA_LIST, "--listen", "127.0.0.1", "--port", "0", "--expiry", "3"});
    const std::string listPort = list.WaitFor("listening on port ([0-9]+)");
    ASSERT_NE(listPort, "");
    const int lp = std::stoi(listPort);
    CProgram server({MIVARA_SERVER, "--name", "Heartbeat room", "--tables", "6", "--port", "0",
                     "--list-server", "127.0.0.1:" + listPort, "--heartbeat", "0.25",
                     "--no-console", "--no-port-mapping"});
    const std::string port = server.WaitFor(PORT_LINE);
    ASSERT_NE(port, "") << server.text;

    // Gives the room's entry, or a null value while the list does not have it.
    auto listed = [&] {
        for (const auto& g : Listed(lp))
            if (g.value("name", "") == "Heartbeat room")
                return g;
        return nlohmann::json();
    };
    nlohmann::json game;
    // Up to 200 tries with 50 ms between them, so at least 10 seconds before giving up.
    for (int i = 0; i < 200 && game.is_null(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        game = listed();
    }
    ASSERT_FALSE(game.is_null());
    EXPECT_EQ(game["port"], std::stoi(port));
    EXPECT_EQ(game["tables"], 6);
    EXPECT_EQ(game["players"], 0);
    // A player comes: the next heartbeat says so.
    CNetPlayer ann("Ann");
    ASSERT_TRUE(ann.Join("127.0.0.1:" + port));
    for (int i = 0; i < 200 && listed().value("players", 0) != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(listed().value("players", 0), 1);
    // Longer than the expiry: the heartbeats keep it all along. (Twelve heartbeats fit in
    // the expiry, so a server kept from a core for a moment is not taken for a silent one.)
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
         std::chrono::steady_clock::now() < end;) {
        ASSERT_FALSE(listed().is_null());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A server that dies reports no more, and the list lets the room go.
    server.Signal(SIGKILL);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gone = listed().is_null();
    }
    EXPECT_TRUE(gone);
}

// Stopping takes the rooms off the list before the program exits: nobody finds them after.
TEST(ServerProgram, AServerStoppedBySigtermWithdrawsItsRoomsFromTheList) {
    // With 600 seconds of expiry, a room that vanishes during this test was withdrawn and did not
    // just run out.
    CProgram list({MIVARA_LIST, "--listen", "127.0.0.1", "--port", "0", "--expiry", "600"});
    const std::string listPort = list.WaitFor("listening on port ([0-9]+)");
    ASSERT_NE(listPort, "");
    const int lp = std::stoi(listPort);
    CProgram server({MIVARA_SERVER, "--rooms", "2", "--port", "0", "--list-server",
                     "127.0.0.1:" + listPort, "--no-console", "--no-port-mapping"});
    ASSERT_NE(server.WaitFor(PORT_LINE), "") << server.text;
    for (int i = 0; i < 400 && Listed(lp).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Listed(lp).size(), 2u);
    EXPECT_EQ(server.Signal(SIGTERM), 0);
    // No polling is needed: Signal returned after the program had exited, and the withdrawal has
    // to be done by then.
    EXPECT_EQ(Listed(lp).size(), 0u);
}

TEST(ServerProgram, TwoRoomsOfThreeBotsPlayRoundsByThemselves) {
    CProgram server({MIVARA_SERVER, "--rooms", "2", "--bots", "3", "--port", "0", "--private",
                     "--countdown", "0.5", "--no-console"});
    for (const std::string room : {"Mivara 1", "Mivara 2"}) {
        const std::string line = "room " + room + ": round 1 starts with 3 players";
        // The rooms print in no fixed order. While waiting for the first room, WaitFor may already
        // have consumed the second one's line, which would not come again, so the text read so far
        // is searched first.
        if (server.text.find(line) == std::string::npos) {
            EXPECT_NE(server.WaitFor(line), "") << server.text;
        }
    }
    // A plain search, because in a pattern the parentheses would form a group and not match
    // themselves.
    EXPECT_NE(server.text.find("bot Ada (bot 3) joined"), std::string::npos) << server.text;
    // SIGINT has to end the server as cleanly as SIGTERM does, even in the middle of a round.
    EXPECT_EQ(server.Signal(SIGINT), 0);
}
