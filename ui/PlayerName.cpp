/*
 * Loads, saves and edits the player's name, cutting it to the byte limit both when read from the
 * settings and when written.
 */
#include "PlayerName.h"

#include <imgui.h>

#include "CSettings.h"
#include "DialogWidgets.h"

namespace {
// The first bytes of a name that fit the wire, never half a character.
std::string Fitted(const std::string& name) {
    if (name.size() <= PLAYER_NAME_LIMIT) return name;
    // name[end] is the first byte dropped; while it is a UTF-8 continuation byte, the cut moves
    // back. With a limit of 13, a two-byte character at 12 and 13 leaves 12 bytes.
    size_t end = PLAYER_NAME_LIMIT;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}
}  // namespace

std::string StoredPlayerName(const ISettings& settings) {
    std::string name = settings.GetString(CSettings::PLAYER_NAME, "");
    if (name.empty() || name == CSettings::DEFAULT_PLAYER_NAME)
        name = settings.GetString(CSettings::HOST_NAME, "");
    if (name.empty()) name = PLAYER_NAME_DEFAULT;
    return Fitted(name);
}

void KeepPlayerName(ISettings& settings, const std::string& name) {
    // An empty name leaves the stored one unchanged.
    if (!name.empty()) settings.SetString(CSettings::PLAYER_NAME, Fitted(name));
}

bool PlayerNameField(const char* id, std::string& name) {
    const bool changed = TextField(id, name, PLAYER_NAME_LIMIT);
    ImGui::SameLine();
    // Counts bytes, so "é" adds two.
    ImGui::TextDisabled("%zu/%zu", name.size(), PLAYER_NAME_LIMIT);
    return changed;
}
