#include "CHighScoreTable.h"

bool CHighScoreTable::Qualifies(uint32_t score) const {
    if (score == 0) return false;  // a game with no points is no high score, even in an empty table
    for (const HighScoreEntry& entry : settings.HighScores()) {
        if (score >= entry.points) return true;
    }
    return false;
}

int CHighScoreTable::Insert(const std::string& name, uint32_t score) {
    HighScoreList table = settings.HighScores();
    int at = 0;
    while (at < HIGH_SCORE_COUNT && table[at].points > score) ++at;
    if (at == HIGH_SCORE_COUNT) return -1;
    // Moves from the bottom up, so that each entry is copied before it is overwritten.
    for (int i = HIGH_SCORE_COUNT - 1; i > at; --i) table[i] = table[i - 1];
    table[at] = {name, score};
    settings.StoreHighScores(table);
    return at;
}
