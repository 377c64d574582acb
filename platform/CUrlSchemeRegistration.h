#pragma once
#include <string>

// Makes the game the desktop's handler of "mivara://ADDRESS/" links, so that a link on the
// online games page starts the game with the link as its one argument and joins that host.
// Only a program run from its build tree registers itself (an installed game declares the
// scheme in its launcher), at every start (the build may have moved), and only while no
// other handler is chosen: a player's own choice of handler is never replaced. Every
// failure is ignored.
//
// The desktop's way: a desktop entry "mivara.desktop" in the user's applications folder
// ($XDG_DATA_HOME/applications, else ~/.local/share/applications) declaring the scheme
// handler, and "xdg-mime default mivara.desktop x-scheme-handler/mivara" to choose it.
class CUrlSchemeRegistration {
public:
    static constexpr const char* DESKTOP_FILE = "mivara.desktop";
    static constexpr const char* SCHEME_TYPE = "x-scheme-handler/mivara";
    // The installed launcher, which declares the scheme too.
    static constexpr const char* INSTALLED_DESKTOP_FILE = "org.mivara.Mivara.desktop";

    static std::string ApplicationsFolder();  // empty when no home folder is known

    // One argument of a desktop entry's Exec key, quoted so that the desktop passes it on
    // unchanged whatever it contains (blanks, quotes, '$', '%', backslashes).
    static std::string QuoteExecArgument(const std::string& argument);
    static std::string DesktopEntry(const std::string& programPath);

    // Writes the entry for `programPath` into `folder` and starts `xdgMime` to make it the
    // default handler (not waited for). False when the entry could not be written.
    static bool Register(const std::string& programPath, const std::string& folder,
                         const std::string& xdgMime = "xdg-mime");
    // The desktop entry chosen as the scheme's default handler in the user's mimeapps.list
    // files ($XDG_CONFIG_HOME, then the applications folder); empty when none is chosen.
    static std::string ChosenHandler(const std::string& configFolder,
                                     const std::string& applicationsFolder);
    // True when registering would replace nobody's choice: none, or one of ours.
    static bool MayRegister(const std::string& chosenHandler);

    // Start-up's call: this program, the user's folder, when run from the build tree.
    static void RegisterThisProgram(bool runFromBuildTree);
};
