#pragma once
#include <string>

class ISettings;

// The online games server as the dialogs name it ("Submit game on ...", "Search for online
// games on ..."): the configured list server's host and port, without "http://".
std::string ListServerName(const ISettings& settings);
// Its web address, for the about box.
std::string ListServerAddress(const ISettings& settings);
