/*
 * Builds small folder trees and sets environment variables to check which folders CDataFolders
 * picks for the game data and for the player's skins. The first case turns on whether a Skins
 * folder stands beside the program or under share/mivara, the second on XDG_DATA_HOME and HOME,
 * which belong to the whole process and are therefore set again at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CDataFolders.h"
#include "TempFolder.h"

TEST(DataFolders, BesideTheProgramThenTheSharedFolderOfItsPrefix) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "build/bin/Skins");
    std::filesystem::create_directories(dir / "usr/bin");
    std::filesystem::create_directories(dir / "usr/share/mivara/Skins");
    std::filesystem::create_directories(dir / "bare/bin");

    EXPECT_EQ(CDataFolders::GameData(dir / "build/bin"), dir / "build/bin");
    EXPECT_TRUE(CDataFolders::BesideProgram(dir / "build/bin"));
    // The expected text keeps the "..": the folder is named relative to the program's and not
    // shortened to usr/share/mivara.
    EXPECT_EQ(CDataFolders::GameData(dir / "usr/bin"), dir / "usr/bin/../share/mivara");
    EXPECT_FALSE(CDataFolders::BesideProgram(dir / "usr/bin"));
    // Nothing anywhere (nor in the prefix this test was built for): the program's folder.
    if (!std::filesystem::exists(CDataFolders::InstalledData() + "/Skins")) {
        EXPECT_EQ(CDataFolders::GameData(dir / "bare/bin"), dir / "bare/bin");
    }
}

TEST(DataFolders, ThePlayersSkinsFollowTheDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv runs, since that may invalidate the text getenv pointed to; afterwards
    // old only tells whether the variable was set.
    const std::string saved = old ? old : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(CDataFolders::UserSkins(), "/data/mivara/Skins");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/ada", 1);
    EXPECT_EQ(CDataFolders::UserSkins(), "/home/ada/.local/share/mivara/Skins");
    setenv("HOME", savedHome.c_str(), 1);
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}
