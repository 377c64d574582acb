#pragma once
#include <string>

// Makes the game the desktop's handler of "mivara://ADDRESS/" links, so that a link on the
// online games page starts the game with the link as its one argument and joins that host.
// Written at every start (the program may have moved); every failure is ignored.
//
// The desktop's way: a desktop entry "mivara.desktop" in the user's applications folder
// ($XDG_DATA_HOME/applications, else ~/.local/share/applications) declaring the scheme
// handler, and "xdg-mime default mivara.desktop x-scheme-handler/mivara" to choose it.
class CUrlSchemeRegistration {
public:
    static constexpr const char* DESKTOP_FILE = "mivara.desktop";
    static constexpr const char* SCHEME_TYPE = "x-scheme-handler/mivara";

    static std::string ApplicationsFolder();  // empty when no home folder is known

    // One argument of a desktop entry's Exec key, quoted so that the desktop passes it on
    // unchanged whatever it contains (blanks, quotes, '$', '%', backslashes).
    static std::string QuoteExecArgument(const std::string& argument);
    static std::string DesktopEntry(const std::string& programPath);

    // Writes the entry for `programPath` into `folder` and starts `xdgMime` to make it the
    // default handler (not waited for). False when the entry could not be written.
    static bool Register(const std::string& programPath, const std::string& folder,
                         const std::string& xdgMime = "xdg-mime");
    // Start-up's call: this program, the user's folder.
    static void RegisterThisProgram();
};
