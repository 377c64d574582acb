// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-trace as maintainers use it: a script in, one line per happening out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int exit = -1;
    std::vector<std::string> lines;
    std::string err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class TraceToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mivara-trace-test-XXXXXX";
        // mkdtemp fills in the X's in place, so `pattern` holds the real name afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Writes the script to a file, runs the tool through the shell with both outputs redirected
    // into the test's folder, and reads them back. The script reaches the tool as a file argument
    // or on its standard input.
    Result Run(const std::string& script, bool fromStdin = false) {
        const std::string file = dir + "/script.trace";
        std::ofstream(file) << script;
        const std::string input = fromStdin ? " < '" + file + "'" : " '" + file + "'";
        const std::string cmd = std::string("'") + MIVARA_TRACE_BIN + "'" + input + " > '" + dir +
                                "/out' 2> '" + dir + "/err'";
        Result r;
        const int status = std::system(cmd.c_str());
        // Only a normal exit has a code; anything else counts as -1.
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream out(ReadAll(dir + "/out"));
        for (std::string line; std::getline(out, line);) r.lines.push_back(line);
        r.err = ReadAll(dir + "/err");
        return r;
    }

    // Index of the first line equal to `line` at or after `from`; -1 when none.
    static int Find(const Result& r, const std::string& line, int from = 0) {
        // A `from` of -1, as a failed Find returns, becomes the largest size_t, so the loop does
        // not run and the result is -1 again. Chained searches thus fail together.
        for (size_t i = from; i < r.lines.size(); ++i)
            if (r.lines[i] == line) return static_cast<int>(i);
        return -1;
    }

    std::string dir;
};

TEST_F(TraceToolTest, SoloStartTakesTableZeroAndGetsItsFirstPieceAtOnce) {
    const Result r = Run("# comment\n\nseed 7\nstart\n", /*fromStdin=*/true);
    ASSERT_EQ(r.exit, 0) << r.err;
    const int take = Find(r, "0 send 5 0 0 0 0 0");
    const int taken = Find(r, "0 recv 6 10 0 1 0 0 0");
    const int request = Find(r, "0 send 4 0 0 0 0 0");
    ASSERT_GE(take, 0);
    // Each index must lie beyond the one before, which checks the order of the lines and not just
    // their presence.
    ASSERT_GT(taken, take);
    ASSERT_GT(request, taken);
    ASSERT_GT(static_cast<int>(r.lines.size()), request + 1);
    std::istringstream piece(r.lines[request + 1]);
    std::string time, word;
    int kind, sender, a, b, c, d, e;
    // A recv line is the time, the word, the kind, the sender and five values.
    piece >> time >> word >> kind >> sender >> a >> b >> c >> d >> e;
    EXPECT_EQ(time + " " + word, "0 recv");
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(d, 0) << "addressed to table 0";
    for (int code : {a, b, c}) EXPECT_TRUE(code >= 0 && code <= 6) << code;
}

TEST_F(TraceToolTest, DumpShowsTheTableAtTheVirtualTime) {
    // The two blocks are given as column, row and value: 0 14 3 appears as the 3 at the left of
    // row 14, and 6 0 12 as the 5 at the right end of row 0.
    const Result r = Run("seed 1\nstart\nblock 0 14 3\nblock 6 0 12\nwait 1000\ndump\n");
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_GE(Find(r, "350 event 7 350 0 0 0 0"), 0) << "the fall ticks keep their time";
    const int dump = Find(r, "1000 dump score=0 credit=0 pile=");
    ASSERT_GE(dump, 0);
    // The dump line is followed by 15 rows, so 16 lines must be there from `dump` on.
    ASSERT_GE(static_cast<int>(r.lines.size()), dump + 16);
    for (int row = 0; row < 15; ++row) {
        std::string cells = ".......";
        if (row == 0) cells = "......5";  // a spell block shows its colour
        if (row == 14) cells = "3......";
        EXPECT_EQ(r.lines[dump + 1 + row], "1000 row " + std::to_string(row) + " |" + cells + "|");
    }
}

TEST_F(TraceToolTest, MessagesFromTheServerAreShownAsTheEngineReceivesThem) {
    const Result r = Run("seed 1\nstart\nrecvfrom 77 20 9 5 77\nrecv 20 8\nspell 8\ncast 1\n");
    ASSERT_EQ(r.exit, 0) << r.err;
    // The script's sender 77 moves behind the kind 20, and values not given are filled up with
    // zeros to five.
    EXPECT_GE(Find(r, "0 recv 20 77 9 5 77 0 0"), 0);
    EXPECT_GE(Find(r, "0 event 43 9 5 77 0 0"), 0);
    EXPECT_GE(Find(r, "0 recv 20 0 8 0 0 0 0"), 0);
    EXPECT_GE(Find(r, "0 recv 19 0 8 0 0 0 0"), 0);
}

TEST_F(TraceToolTest, AnUnattendedGameEndsWithTheServersOut) {
    const Result r = Run("seed 7\nstart\nwait 60000\n");
    ASSERT_EQ(r.exit, 0) << r.err;
    int out = -1;
    // The condition on `out` stops the loop at the first match.
    for (size_t i = 0; i < r.lines.size() && out < 0; ++i)
        if (r.lines[i].find(" send 11 0 0 0 0 0") != std::string::npos) out = static_cast<int>(i);
    ASSERT_GE(out, 0);
    // The time is the text before the first space. Both replies are searched with it, so they must
    // come at the same virtual time as the send, and in this order.
    const std::string time = r.lines[out].substr(0, r.lines[out].find(' '));
    const int announced = Find(r, time + " recv 11 10 0 10 0 0 0", out);
    EXPECT_GT(announced, out);
    EXPECT_GT(Find(r, time + " recv 11 10 1 0 0 0 0", out), announced);
}

TEST_F(TraceToolTest, AMalformedLineStopsTheRunNamingItsNumber) {
    struct Case {
        const char* script;
        int line;
    } cases[] = {
        {"start\njump 3\n", 2},          {"wait ten\n", 1},
        {"\n# note\nblock 7 0 1\n", 3},  {"key\n", 1},
        {"wait -1\n", 1},                {"recv 1 2 3 4 5 6 7\n", 1},
        {"seed 99999999999\n", 1},       {"start\ndump\nqueue 1 2 99\n", 3},
        {"key 8 99999999999\n", 1},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.script);
        EXPECT_EQ(r.exit, 2) << c.script;
        EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << c.script << " gave: " << r.err;
    }
    // What ran before the bad line was printed.
    const Result r = Run("start\njump\n");
    EXPECT_GE(Find(r, "0 send 5 0 0 0 0 0"), 0);
}

}  // namespace

// Whole games kept as they were once traced: a change anywhere in the engine, the server
// or the in-process wire that alters what a game does shows up here line by line.
TEST_F(TraceToolTest, KeptScriptsTraceAsTheyDidWhenRecorded) {
    const std::string scripts = MIVARA_TRACE_SCRIPTS;
    const struct {
        std::string script, expected;
    } kept[] = {
        {MIVARA_DEMO_TRACE, scripts + "/demo.expected"},
        {scripts + "/spells.trace", scripts + "/spells.expected"},
        {scripts + "/casts.trace", scripts + "/casts.expected"},
        {scripts + "/session.trace", scripts + "/session.expected"},
        {scripts + "/speedup.trace", scripts + "/speedup.expected"},
    };
    for (const auto& k : kept) {
        // Run gets the script's text, not its path, so the tool reads a copy in the test's folder.
        const Result r = Run(ReadAll(k.script));
        ASSERT_EQ(r.exit, 0) << k.script << ": " << r.err;
        std::istringstream want(ReadAll(k.expected));
        std::vector<std::string> lines;
        for (std::string line; std::getline(want, line);) lines.push_back(line);
        // A missing recording reads as empty and is reported here by name.
        ASSERT_FALSE(lines.empty()) << k.expected;
        // The common part is compared first, so a difference is reported at its first line; the
        // lengths come last to catch lines missing or added at the end.
        const size_t n = std::min(lines.size(), r.lines.size());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(r.lines[i], lines[i]) << k.script << " line " << i + 1;
        EXPECT_EQ(r.lines.size(), lines.size()) << k.script;
    }
}
