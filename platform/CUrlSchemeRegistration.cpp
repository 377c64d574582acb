#include "CUrlSchemeRegistration.h"

#include <cstdlib>

#include "CProcessLauncher.h"
#include "CProfileFile.h"
#include "CSettings.h"

std::string CUrlSchemeRegistration::ApplicationsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/applications";
    std::string home = CSettings::HomeFolder();
    return home.empty() ? "" : home + "/.local/share/applications";
}

std::string CUrlSchemeRegistration::QuoteExecArgument(const std::string& argument) {
    // Inside double quotes the desktop entry format wants '"', '`', '$' and '\' escaped with
    // a backslash, and '%' doubled (it starts field codes such as %u).
    std::string quoted = "\"";
    for (char c : argument) {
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
    if (folder.empty() ||
        !CProfileFile::WriteAtomically(folder + "/" + DESKTOP_FILE, DesktopEntry(programPath))) {
        return false;
    }
    CProcessLauncher::Start({xdgMime, "default", DESKTOP_FILE, SCHEME_TYPE});
    return true;
}

void CUrlSchemeRegistration::RegisterThisProgram() {
    Register(CProcessLauncher::ThisProgram(), ApplicationsFolder());
}
