#pragma once
#include <cstddef>
#include <string>

#include "WireMessages.h"

class ISettings;

// The player's one name: asked in the host and join dialogs, kept in the setting
// "Player Name", and used wherever the player plays (hosting, joining, against the computer).
// A name stored by an older version under the host dialog's "Name" is taken up once, and the
// old default "TestPlayer" counts as no name at all.
constexpr size_t PLAYER_NAME_LIMIT = PLAYER_NAME_FIELD - 1;  // bytes the wire carries
constexpr const char* PLAYER_NAME_DEFAULT = "Player";

std::string StoredPlayerName(const ISettings& settings);
void KeepPlayerName(ISettings& settings, const std::string& name);

// The name's text field, which takes no more than the wire carries and shows how much is
// left ("5/13"), so that nothing is cut off silently when the name is sent.
bool PlayerNameField(const char* id, std::string& name);
