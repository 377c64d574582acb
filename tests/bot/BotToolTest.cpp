// mivara-bot as a maintainer runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ToolRun {
    int exit = -1;
    std::string out;
};

ToolRun Bot(const std::string& args) {
    ToolRun r;
    std::string command = std::string("'") + MIVARA_BOT_BIN + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int status = pclose(pipe);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(BotToolTest, LocalRoundsPrintWinnersAndTheSummary) {
    ToolRun r = Bot("--local 3 --rounds 2 --levels 2,5 --seed 4");
    EXPECT_EQ(r.exit, 0) << r.out;
    EXPECT_NE(r.out.find("round 1: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("round 2: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ada (bot 2)"), std::string::npos);
    EXPECT_NE(r.out.find("Alan (bot 5)"), std::string::npos);
    EXPECT_NE(r.out.find("Grace (bot 2)"), std::string::npos);
    EXPECT_NE(r.out.find("average length: "), std::string::npos);
    EXPECT_NE(r.out.find("spells cast:"), std::string::npos);
    EXPECT_EQ(Bot("--local 3 --rounds 2 --levels 2,5 --seed 4").out, r.out);  // seeded
}

TEST(BotToolTest, BadArgumentsAreRefused) {
    for (const char* args : {"", "--local 1", "--local 17", "--local 2 --level 6",
                             "--local 2 --levels 1,x", "--local 2 --level 2 --levels 3",
                             "localhost --rounds 3", "--local 2 localhost", "--frobnicate"}) {
        ToolRun r = Bot(args);
        EXPECT_EQ(r.exit, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << args;
    }
    ToolRun help = Bot("--help");
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("--local K"), std::string::npos);
}

}  // namespace
