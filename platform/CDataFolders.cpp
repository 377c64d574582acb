/*
 * Finds the game's data by probing for a Skins folder, the one sign checked. GameData tries its
 * candidates in a fixed order, and the first that passes wins; nothing is cached, so each call
 * looks at the disk again.
 */
#include "CDataFolders.h"

#include <sys/stat.h>

#include <cstdlib>

#include "CSettings.h"

#ifndef MIVARA_INSTALL_DATADIR
#define MIVARA_INSTALL_DATADIR "/usr/local/share/mivara"
#endif
#ifndef MIVARA_DATA_FROM_PROGRAMS
#define MIVARA_DATA_FROM_PROGRAMS "../share/mivara"
#endif

namespace {

bool HoldsSkins(const std::string& folder) {
    // stat follows symbolic links, so a link to a folder counts as well.
    struct stat info {};
    const std::string skins = folder + "/" + CDataFolders::SKINS_FOLDER;
    return stat(skins.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string CDataFolders::InstalledData() { return MIVARA_INSTALL_DATADIR; }

bool CDataFolders::BesideProgram(const std::string& programFolder) {
    return HoldsSkins(programFolder);
}

std::string CDataFolders::GameData(const std::string& programFolder) {
    if (HoldsSkins(programFolder)) return programFolder;
    // For a program in /opt/m/bin the default gives /opt/m/bin/../share/mivara, left unnormalised.
    const std::string relative = programFolder + "/" + MIVARA_DATA_FROM_PROGRAMS;
    if (HoldsSkins(relative)) return relative;
    if (HoldsSkins(InstalledData())) return InstalledData();
    return programFolder;
}

std::string CDataFolders::UserSkins() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, as if unset.
    if (data != nullptr && data[0] == '/') return std::string(data) + "/mivara/Skins";
    const std::string home = CSettings::HomeFolder();
    return home.empty() ? "" : home + "/.local/share/mivara/Skins";
}
