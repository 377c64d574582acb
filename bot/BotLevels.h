#pragma once
#include <cstdint>

// How a computer player of each level plays: from a beginner who reacts slowly, misreads
// the table and often settles for a weaker placement, to a strong player who reads well,
// looks at the preview and keeps calm under swapped keys. Even the strongest keeps a
// person's pace: a reaction of a quarter second and about eight keys a second.
struct BotLevel {
    int level;
    uint32_t pressMs;       // between two key presses
    uint32_t reactionMs;    // from a new piece to the first press
    double mistakeChance;   // chance of taking a weaker placement
    int mistakePool;        // ... one of this many best
    double misreadChance;   // chance, per block of the table, of taking it for another colour
    double hesitation;      // chance, per press, of stopping to think for a reaction's time
    double lookAhead;       // chance, per piece, of looking at the preview to plan two ahead
    bool plansLines;        // values colour neighbours that set up the next line
    bool fastDrop;          // drops fast once the piece is in place
    bool aimsAtLeader;      // offensive spells at the strongest opponent, else the server's choice
    double lsdAdapt;        // chance, per press, of pressing the other key while LSD swaps them
};

constexpr int MIN_BOT_LEVEL = 1;
constexpr int MAX_BOT_LEVEL = 5;

// The settings of a level; levels outside 1..5 are brought into that range.
const BotLevel& BotLevelSettings(int level);

// The level of the index-th of `count` opponents spread evenly from `lowest` to `highest`
// (both seated when there are two or more): 1, 3, 5 for three from 1 to 5.
int SpreadLevel(int lowest, int highest, int index, int count);
