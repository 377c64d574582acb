#pragma once
#include <string>
#include <vector>

// The options dialog lists at most this many skins.
constexpr size_t MAX_LISTED_SKINS = 255;

// The names of the folders below skinsFolder that hold a "skin.ini", sorted without case
// (ties by bytes), at most MAX_LISTED_SKINS of them. A missing folder gives an empty list.
std::vector<std::string> ListSkinFolders(const std::string& skinsFolder);

// The skins of every folder in skinsFolders, each name once, in the same order and limit.
std::vector<std::string> ListSkinFolders(const std::vector<std::string>& skinsFolders);

// The first name that starts with prefix, compared without case; -1 when none does.
int FindSkinByPrefix(const std::vector<std::string>& names, const std::string& prefix);
