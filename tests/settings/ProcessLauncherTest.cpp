/*
 * Starts recording shell scripts in place of the real opener and game, to check that
 * CProcessLauncher hands over its arguments unchanged and leaves no zombie behind. The scripts run
 * alongside the test, so a case first waits for the script's .out file, which is renamed into
 * place only when complete, and then reads it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CProcessLauncher.h"
#include "TempFolder.h"

namespace {
// Gone from /proc means reaped: a zombie keeps its entry until its parent waits for it.
bool Reaped(pid_t pid) {
    return TempFolder::WaitUntil(
        [pid] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); });
}
}  // namespace

TEST(ProcessLauncher, OpensTargetsAsOneArgumentWithoutAShell) {
    TempFolder dir;
    std::string opener = dir.StandIn("opener");
    CProcessLauncher launcher(opener, "/nonexistent");
    // A shell would run the touch command and split the text at its blanks. One output line with
    // exactly this text and no file named pwned show that neither happened.
    std::string hostile = "http://host/?a=1&b=$(touch " + dir.path + "/pwned); `id` 'q' \"x\"";
    pid_t pid = launcher.Open(hostile);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(TempFolder::WaitUntil([&] { return std::filesystem::exists(opener + ".out"); }));
    EXPECT_EQ(TempFolder::Read(opener + ".out"), hostile + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_TRUE(Reaped(pid));
}

TEST(ProcessLauncher, RefusesTargetsTheOpenerWouldTakeAsOptions) {
    TempFolder dir;
    std::string opener = dir.StandIn("opener");
    CProcessLauncher launcher(opener, "/nonexistent");
    EXPECT_EQ(launcher.Open(""), -1);
    EXPECT_EQ(launcher.Open("--help"), -1);
    // Here the target is fine but the opener does not exist: a failed start also comes back as -1.
    EXPECT_EQ(CProcessLauncher("/nonexistent/xdg-open").Open("http://x/"), -1);
    EXPECT_FALSE(std::filesystem::exists(opener + ".out"));
}

TEST(ProcessLauncher, RestartStartsTheProgramFileWithTheArguments) {
    TempFolder dir;
    std::string program = dir.StandIn("mivara");
    CProcessLauncher launcher("/nonexistent", program);
    pid_t pid = launcher.Restart({"mivara://10.0.0.2/", "two words"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(TempFolder::WaitUntil([&] { return std::filesystem::exists(program + ".out"); }));
    EXPECT_EQ(TempFolder::Read(program + ".out"), "mivara://10.0.0.2/\ntwo words\n");
    EXPECT_TRUE(Reaped(pid));
}

TEST(ProcessLauncher, KnowsItsOwnProgramFile) {
    EXPECT_EQ(CProcessLauncher::ThisProgram(), std::filesystem::canonical("/proc/self/exe"));
}
