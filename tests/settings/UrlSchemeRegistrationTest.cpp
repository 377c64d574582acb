/*
 * Checks how the program makes itself the handler for mivara links: quoting its path, writing the
 * desktop entry, calling xdg-mime and respecting an earlier choice. A recording script takes the
 * place of xdg-mime, and folders are passed in, so the user's own desktop settings stay untouched.
 * ChosenHandler reads a mimeapps.list, and its result goes to MayRegister, which decides whether
 * registering is allowed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CUrlSchemeRegistration.h"
#include "TempFolder.h"

TEST(UrlSchemeRegistration, QuotesTheProgramPathForTheExecKey) {
    // Two layers of escaping add up. Quoting puts a backslash before a dollar sign, backquote,
    // double quote or backslash, and the desktop file's string format then doubles every
    // backslash. So "$" gets two backslashes in front and a single backslash becomes four. A
    // percent sign is doubled because it would otherwise start a field code, and a line break
    // becomes a backslash and an n.
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/mivara/mivara", R"("/opt/mivara/mivara")"},
        {"/home/a b/mivara", R"("/home/a b/mivara")"},
        {"/games/100%/mivara", R"("/games/100%%/mivara")"},
        {"/g/$HOME/`x`/mivara", R"("/g/\\$HOME/\\`x\\`/mivara")"},
        {"/g/\"q\"/mivara", R"("/g/\\"q\\"/mivara")"},
        {"/g/back\\slash", R"("/g/back\\\\slash")"},
        {"/g/semi;colon'&|<>*?#()~/m", R"("/g/semi;colon'&|<>*?#()~/m")"},
        {"/g/line\nbreak", R"("/g/line\nbreak")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUrlSchemeRegistration::QuoteExecArgument(c.path), c.exec) << c.path;
    }
}

TEST(UrlSchemeRegistration, WritesTheEntryAndChoosesItAtEveryStart) {
    TempFolder dir;
    std::string xdgMime = dir.StandIn("xdg-mime");
    std::string folder = dir / "share/applications";
    ASSERT_TRUE(CUrlSchemeRegistration::Register("/old place/mivara", folder, xdgMime));
    // The script runs on its own after Register returns, so its output has to be waited for.
    ASSERT_TRUE(TempFolder::WaitUntil([&] { return std::filesystem::exists(xdgMime + ".out"); }));
    EXPECT_EQ(TempFolder::Read(xdgMime + ".out"),
              "default\nmivara.desktop\nx-scheme-handler/mivara\n");

    // Registering again from another place must replace the whole entry; a leftover old path would
    // start a program that has moved.
    ASSERT_TRUE(CUrlSchemeRegistration::Register("/new/mivara", folder, xdgMime));
    std::string entry = TempFolder::Read(folder + "/mivara.desktop");
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // first line.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    // The line breaks around the text pin it to a complete line. The %u, which the desktop
    // replaces with the link, must stay outside the quotes.
    EXPECT_NE(entry.find("\nExec=\"/new/mivara\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/mivara;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("old place"), std::string::npos) << entry;
}

TEST(UrlSchemeRegistration, FailuresAreQuiet) {
    TempFolder dir;
    // A plain file where a parent folder is needed makes creating the applications folder fail.
    TempFolder::Write(dir / "file", "");
    EXPECT_FALSE(
        CUrlSchemeRegistration::Register("/m", dir / "file/applications", "/none/xdg-mime"));
    EXPECT_FALSE(CUrlSchemeRegistration::Register("/m", "", "/none/xdg-mime"));
    // The entry is written even when xdg-mime is missing: the desktop may still find it.
    EXPECT_TRUE(CUrlSchemeRegistration::Register("/m", dir / "apps", "/none/xdg-mime"));
}

TEST(UrlSchemeRegistration, FolderFollowsTheDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(CUrlSchemeRegistration::ApplicationsFolder(), "/data/applications");
    // An empty variable counts as unset, so the folder under HOME applies.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(CUrlSchemeRegistration::ApplicationsFolder(),
              std::string(std::getenv("HOME")) + "/.local/share/applications");
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(UrlSchemeRegistration, NeverReplacesAHandlerThePlayerChose) {
    // Only the first program in a list counts: with other-client.desktop before mivara.desktop,
    // registering is refused. No choice at all permits it, as does either of the program's own
    // names, mivara.desktop and org.mivara.Mivara.desktop.
    struct Case {
        const char* userList;  // $XDG_CONFIG_HOME/mimeapps.list
        const char* chosen;
        bool mayRegister;
    } cases[] = {
        {"", "", true},
        {"[Default Applications]\ntext/html=firefox.desktop\n", "", true},
        {"[Default Applications]\nx-scheme-handler/mivara=mivara.desktop;\n", "mivara.desktop", true},
        {"[Default Applications]\nx-scheme-handler/mivara=org.mivara.Mivara.desktop\n",
         "org.mivara.Mivara.desktop", true},
        {"[Default Applications]\nx-scheme-handler/mivara = other-client.desktop;mivara.desktop;\n",
         "other-client.desktop", false},
        // Only the defaults section chooses; added associations do not.
        {"[Added Associations]\nx-scheme-handler/mivara=other.desktop;\n", "", true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        TempFolder::Write(dir / "mimeapps.list", c.userList);
        // The second folder is left empty, so only the list written above can supply a choice.
        const std::string chosen = CUrlSchemeRegistration::ChosenHandler(dir.path, "");
        EXPECT_EQ(chosen, c.chosen) << c.userList;
        EXPECT_EQ(CUrlSchemeRegistration::MayRegister(chosen), c.mayRegister) << c.userList;
    }
    // The applications folder's list is read when the configuration has no choice.
    TempFolder config, applications;
    TempFolder::Write(applications / "mimeapps.list",
                      "[Default Applications]\nx-scheme-handler/mivara=theirs.desktop\n");
    EXPECT_EQ(CUrlSchemeRegistration::ChosenHandler(config.path, applications.path), "theirs.desktop");
}
