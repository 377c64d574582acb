#pragma once
#include <array>
#include <string>

#include "SkinValues.h"
#include "Theme.h"

// Where everything goes on a generated skin's screen: the values its skin.ini will hold
// (the records the game reads them into) and the boxes the background painting needs.
struct ScreenPlan : SkinValues {
    // Painting
    Box localFrame, sidePanel, logo, opponents;
    Box nextWell, scoreWell, creditWell, spellWell;
    Box nextCaption, scoreCaption, creditCaption, spellCaption;
    Box chatPanel, chatEntry, playersPanel, playersCaption;
    std::array<Box, SKIN_BUTTONS> buttonBoxes;
};

// Lays the theme's screen out; the generator stops with a message when it cannot.
ScreenPlan PlanScreen(const Theme& theme, std::string& error);

// Picture names inside the skin folder.
std::string BlockFile(int sizeSet, int colour);
std::string SpellFile(int sizeSet, int kind);
std::string SpecialFile(int sizeSet, int special);
std::string ArrowFile(int sizeSet, int arrow);
std::string ButtonFile(int button, int state);  // state 1 normal, 2 pressed, 3 disabled

// Table counts of the game and, for each, the table size of the opponents.
constexpr int TABLE_COUNTS[] = {1, 2, 3, 4, 8, 16};
