#pragma once
#include <cstdint>
#include <vector>

#include "CBotBoard.h"

// Where the falling piece is and how quickly the player can steer it.
struct PieceSituation {
    PieceCodes piece;
    int column = 3;
    int row = 0;
    double rowsPerPress = 0.0;  // how far the piece falls between two key presses
};

// One way to place the piece: the column it lands in and how often it is rotated first.
struct Placement {
    int column = 3;
    int rotations = 0;
    double value = 0.0;
    bool lost = false;
};

// Searches every placement of a piece (7 columns x 3 colour orders, dropped), plays each
// landing out on a copy of the table with the game's rules and values what it gains and
// what it leaves. Placements the player cannot steer the piece to in time are left out.
// Pure and deterministic: the same board gives the same answer.
class CPlacementSearch {
public:
    struct Options {
        bool plansLines = true;     // value colour neighbours that set up the next line
        const PieceCodes* next = nullptr;  // the preview, to look one piece ahead
        double nextRowsAtStart = 0.0;      // rows the next piece falls before the first press
        bool colourBlind = false;  // colours cannot be told apart: only the shape counts
    };

    // Every reachable placement, best first (never empty while the piece can land at all:
    // staying in its column is always reachable).
    static std::vector<Placement> Rank(const CBotBoard& board, const PieceSituation& situation,
                                       const Options& options);
    // The codes after `rotations` turns of the rotate key.
    static PieceCodes Rotated(const PieceCodes& piece, int rotations);
    static bool Rotates(const PieceCodes& piece);
    // Whether the piece can reach `column` with `rotations` presses first.
    static bool Reachable(const CBotBoard& board, const PieceSituation& situation, int column,
                          int rotations);
    // What a table left after a landing is worth, apart from what the landing gained.
    static double BoardValue(const CBotBoard& board, bool plansLines);
    static double OutcomeValue(const LandingOutcome& outcome);
};
