/*
 * At start-up, a program run from its build tree looks up which desktop entry currently handles
 * the scheme and, if that is none or one of the game's own, writes a fresh entry and has xdg-mime
 * select it. RegisterThisProgram drives the steps: folder, current choice, permission, then
 * writing. Nothing is stored between calls, and an empty string stands for an unknown folder or an
 * absent choice throughout.
 */
#include "CUrlSchemeRegistration.h"

#include <cstdlib>
#include <fstream>

#include "CProcessLauncher.h"
#include "CProfileFile.h"
#include "CSettings.h"

std::string CUrlSchemeRegistration::ApplicationsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative path is passed over just like an unset variable, so the result never depends on
    // the working directory.
    if (data != nullptr && data[0] == '/') return std::string(data) + "/applications";
    std::string home = CSettings::HomeFolder();
    return home.empty() ? "" : home + "/.local/share/applications";
}

std::string CUrlSchemeRegistration::QuoteExecArgument(const std::string& argument) {
    // Inside double quotes the desktop entry format wants '"', '`', '$' and '\' escaped with
    // a backslash, and '%' doubled (it starts field codes such as %u).
    std::string quoted = "\"";
    for (char c : argument) {
        // With the second pass below, a lone backslash in the path ends up as four: two from here,
        // each doubled again. A '$' becomes two backslashes and the '$'.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The key's value is itself a string value, unescaped before the quotes are read: every
    // backslash doubles again, and line breaks and tabs become escapes.
    std::string value;
    for (char c : quoted) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    return value;
}

std::string CUrlSchemeRegistration::DesktopEntry(const std::string& programPath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Mivara\n"
           "Comment=Joins a Mivara game from a mivara:// link\n"
           "Exec=" +
           QuoteExecArgument(programPath) +
           " %u\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=" +
           SCHEME_TYPE + ";\n";
}

bool CUrlSchemeRegistration::Register(const std::string& programPath, const std::string& folder,
                                      const std::string& xdgMime) {
    // The entry must be in place before xdg-mime is told its name. An empty folder is refused
    // first, or the path would become "/mivara.desktop" at the root.
    if (folder.empty() ||
        !CProfileFile::WriteAtomically(folder + "/" + DESKTOP_FILE, DesktopEntry(programPath))) {
        return false;
    }
    // The launch result is not looked at: true means only that the entry was written.
    CProcessLauncher::Start({xdgMime, "default", DESKTOP_FILE, SCHEME_TYPE});
    return true;
}

namespace {

std::string Trimmed(const std::string& text) {
    // '\r' is in the set so that a file with CRLF line ends still matches; getline has already
    // taken the '\n'.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The first desktop entry of the scheme's line in [Default Applications]; empty if none.
std::string DefaultIn(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    bool inDefaults = false;
    while (std::getline(file, line)) {
        line = Trimmed(line);
        if (!line.empty() && line.front() == '[') {
            // Any other section header switches this off again, so the same key under another
            // heading is not taken for the default.
            inDefaults = line == "[Default Applications]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inDefaults || equals == std::string::npos) continue;
        if (Trimmed(line.substr(0, equals)) != CUrlSchemeRegistration::SCHEME_TYPE) continue;
        const std::string entries = line.substr(equals + 1);
        // For "a.desktop;b.desktop" this gives "a.desktop"; without a semicolon, find returns npos
        // and the whole value is kept. The first matching line decides, even when its value is
        // empty.
        return Trimmed(entries.substr(0, entries.find(';')));
    }
    return "";
}

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return config;
    const std::string home = CSettings::HomeFolder();
    return home.empty() ? "" : home + "/.config";
}

}  // namespace

std::string CUrlSchemeRegistration::ChosenHandler(const std::string& configFolder,
                                                  const std::string& applicationsFolder) {
    // The order is the precedence: a choice in the configuration folder hides one in the
    // applications folder.
    for (const std::string& folder : {configFolder, applicationsFolder}) {
        if (folder.empty()) continue;
        const std::string chosen = DefaultIn(folder + "/mimeapps.list");
        if (!chosen.empty()) return chosen;
    }
    return "";
}

bool CUrlSchemeRegistration::MayRegister(const std::string& chosenHandler) {
    return chosenHandler.empty() || chosenHandler == DESKTOP_FILE ||
           chosenHandler == INSTALLED_DESKTOP_FILE;
}

void CUrlSchemeRegistration::RegisterThisProgram(bool runFromBuildTree) {
    if (!runFromBuildTree) return;
    const std::string applications = ApplicationsFolder();
    // Checked before anything is written, so another program's handler leaves both the entry and
    // the default untouched.
    if (!MayRegister(ChosenHandler(ConfigFolder(), applications))) return;
    Register(CProcessLauncher::ThisProgram(), applications);
}
