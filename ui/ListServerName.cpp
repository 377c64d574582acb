/*
 * Takes the list server's base address from the settings, whole or with everything through "://"
 * cut off.
 */
#include "ListServerName.h"

#include "CGameReporter.h"

std::string ListServerAddress(const ISettings& settings) {
    return CGameReporter::ServerBase(settings);
}

std::string ListServerName(const ISettings& settings) {
    std::string base = ListServerAddress(settings);
    const size_t scheme = base.find("://");
    return scheme == std::string::npos ? base : base.substr(scheme + 3);
}
