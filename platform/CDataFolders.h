#pragma once
#include <string>

// Where the game finds what it reads but never writes (Skins/, media/, help/), and the
// player's own skins.
//
// Run from the build tree the data sits beside the program; installed, it sits in the
// data folder the build was configured with (PREFIX/share/mivara, or share/games/mivara in
// a distribution's package). The program looks beside itself first, then in that folder
// seen from its own (so a tree installed under any prefix or DESTDIR finds its own data),
// then in the prefix it was built for.
class CDataFolders {
public:
    static constexpr const char* SKINS_FOLDER = "Skins";

    // The folder that holds Skins/, media/ and help/ for a program in programFolder.
    // When none of the candidates has a Skins/ folder, programFolder itself (the game
    // then falls back as it does for a missing skin).
    static std::string GameData(const std::string& programFolder);

    // True when programFolder itself holds the data: a program run from the build tree.
    static bool BesideProgram(const std::string& programFolder);

    // $XDG_DATA_HOME/mivara/Skins, else ~/.local/share/mivara/Skins; empty when no home
    // folder is known.
    static std::string UserSkins();

    // The prefix's data folder this build was configured for (CMAKE_INSTALL_PREFIX).
    static std::string InstalledData();
};
