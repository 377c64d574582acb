#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "CPlayerRoster.h"

class CSkin;
class CSkinElements;
class CTextElement;

// The players of a network game as the screen shows them: the roster, the players list and
// the name over each table. The roster's changes of one batch of events are shown once, at
// its end. Window thread only.
class CPlayerNames {
public:
    CPlayerNames(const CSkin& skin, CSkinElements& elements) : skin(skin), elements(elements) {}

    CPlayerRoster& Roster() { return roster; }
    // The roster changed: the names are shown again at the end of the batch.
    void ChangedInBatch() { due = true; }
    void EndOfBatch();
    // At once; the events' own changes wait for the end of their batch (EndOfBatch).
    void Refresh();
    size_t Refreshes() const { return refreshes; }  // how often they were shown again
    // The roster, the player list and the name labels emptied.
    void Clear();
    // While the tables are laid out, Refresh maintains their labels.
    void SetLabelsMaintained(bool on) { labelsOn = on; }
    bool LabelsMaintained() const { return labelsOn; }

private:
    // A player's name as its label shows it: cut with an ellipsis where it would run over.
    std::string ClippedName(int32_t slot, CTextElement* label, const std::string& name) const;
    static constexpr int32_t NAME_GAP = 4;  // pixels between a name and the table number

    const CSkin& skin;
    CSkinElements& elements;
    CPlayerRoster roster;
    bool labelsOn = false;
    bool due = false;  // the roster changed during this batch
    size_t refreshes = 0;
};
