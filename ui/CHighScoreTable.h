#pragma once
#include <cstdint>
#include <string>

#include "CSettings.h"

// The ten best solo scores, kept in the settings (read there at start-up). The dialogs ask
// this model whether a score belongs in the table and insert it; it draws nothing.
class CHighScoreTable {
public:
    explicit CHighScoreTable(CSettings& settings) : settings(settings) {}

    // True when the score reaches the points of at least one entry (a score of 0 qualifies
    // while an entry is still empty).
    bool Qualifies(uint32_t score) const;

    // Puts (name, score) before the first entry with at most that score (so before older
    // equal scores), drops the last entry and stores all ten. Returns the new entry's index,
    // or -1 when the score does not qualify and nothing was stored.
    int Insert(const std::string& name, uint32_t score);

    HighScoreList Entries() const { return settings.HighScores(); }

private:
    CSettings& settings;
};
