#pragma once
#include <cstdint>
#include <vector>

#include "CBotBoard.h"

// Another table as the player sees it: the last snapshot of an opponent still in the round.
struct OpponentTable {
    int table = -1;  // index 0..15
    CBotBoard board;
};

// What to do with the spell on top of the pile.
struct CastChoice {
    bool cast = false;       // false: keep it for now
    int32_t target = 0;      // a table number 1..16, or TARGET_AUTO
    int32_t defensive = 0;   // with TARGET_AUTO: 1 when the server is to aim it at us
};

// Offensive spells go to the opponent most likely to win (the emptiest table in the
// snapshots), or to the server's choice for a beginner; helping spells go on our own table
// once it is high enough for them to matter. A spell that would do nothing now is kept.
class CSpellTactics {
public:
    // `draw`: any number, the lot that picks among opponents who lead alike.
    static CastChoice Choose(int32_t kind, const CBotBoard& own,
                             const std::vector<OpponentTable>& opponents, bool aimsAtLeader,
                             uint32_t draw = 0);
    // How close a table is to overflowing; the lowest is the leader.
    static int Danger(const CBotBoard& board);
    // The opponent to hit, or -1 with none. Tables that lead alike (empty ones at a round's
    // start) are drawn by lot, so that no seat is everybody's first target.
    static int Leader(const std::vector<OpponentTable>& opponents, uint32_t draw = 0);
    // Whether a helping spell of this kind would help our table now.
    static bool HelpsNow(int32_t kind, const CBotBoard& own);
};
