/*
 * Decides whether a spell is cast now and at whom, keeping no state between calls. Choose splits
 * on the catalogue's offensive flag: an offensive spell needs an opponent from Leader, which
 * compares tables by Danger, and a helping one needs HelpsNow to agree. Otherwise the default
 * choice comes back and the spell is kept.
 */
#include "CSpellTactics.h"

#include <algorithm>

#include "SessionInterfaces.h"
#include "SpellCatalogue.h"

namespace {
constexpr int HIGH_TABLE = 7;      // the height from which a helping spell is worth casting
constexpr int CROWDED = 12;        // blocks that make recolouring into pairs worth it

int MaxHeight(const CBotBoard& board) {
    int h = 0;
    for (int x = 0; x < CBotBoard::COLUMNS; ++x) h = std::max(h, board.Height(x));
    return h;
}
}  // namespace

// Five blocks stacked in one column give 5 + 3 * 5 = 20, the same five along the floor 5 + 3 * 1 =
// 8.
int CSpellTactics::Danger(const CBotBoard& board) {
    return board.BlockCount() + 3 * MaxHeight(board);
}

int CSpellTactics::Leader(const std::vector<OpponentTable>& opponents, uint32_t draw) {
    int bestDanger = 0;
    std::vector<int> leaders;
    for (const OpponentTable& o : opponents) {
        const int d = Danger(o.board);
        // The empty check lets the first table in, since no danger is below the initial 0. Dangers
        // 20, 8, 8 leave the last two, and a draw of 5 picks index 5 % 2 = 1.
        if (leaders.empty() || d < bestDanger) {
            leaders.assign(1, o.table);
            bestDanger = d;
        } else if (d == bestDanger) {
            leaders.push_back(o.table);
        }
    }
    return leaders.empty() ? -1 : leaders[draw % leaders.size()];
}

bool CSpellTactics::HelpsNow(int32_t kind, const CBotBoard& own) {
    const int height = MaxHeight(own);
    switch (static_cast<SpellKind>(kind)) {
    case SpellKind::REMOVE_ROW:
    case SpellKind::REMOVE_FOUR_ROWS: {
        bool bottomRow = false;
        for (int x = 0; x < CBotBoard::COLUMNS; ++x)
            bottomRow |= own.Code(x, CBotBoard::ROWS - 1) != CBotBoard::EMPTY;
        // Four rows are worth removing from height 6, a single row from 7.
        return bottomRow && height >= HIGH_TABLE - (kind == SpellKind::REMOVE_FOUR_ROWS ? 1 : 0);
    }
    case SpellKind::SMALL_BOMB:
    case SpellKind::MAXI_BOMB:
    case SpellKind::COLOUR_REMOVER:
    case SpellKind::ACID_RAIN:
    case SpellKind::LUNAR_GRAVITY:
        return height >= HIGH_TABLE;
    case SpellKind::HELP:
        return own.BlockCount() >= CROWDED;
    case SpellKind::METEOR: {
        int middle = 0;
        // A tall pile in the outer columns does not count here.
        for (int x = 2; x <= 4; ++x) middle = std::max(middle, own.Height(x));
        return middle >= HIGH_TABLE - 1;
    }
    default:
        return height >= HIGH_TABLE;
    }
}

CastChoice CSpellTactics::Choose(int32_t kind, const CBotBoard& own,
                                 const std::vector<OpponentTable>& opponents, bool aimsAtLeader,
                                 uint32_t draw) {
    CastChoice choice;
    const SpellInfo* info = FindSpell(kind);
    if (!info) return choice;
    if (info->offensive) {
        // Nobody left to hit: an offensive spell would only be lost.
        int leader = Leader(opponents, draw);
        if (leader < 0) return choice;
        choice.cast = true;
        // Leader's index is 0-based and targets start at 1, so table 0 is sent as 1. Without
        // aiming, the index only shows that somebody is left to hit.
        choice.target = aimsAtLeader ? leader + 1 : TARGET_AUTO;
        choice.defensive = 0;
        return choice;
    }
    if (!HelpsNow(kind, own)) return choice;
    choice.cast = true;
    choice.target = TARGET_AUTO;
    choice.defensive = 1;
    return choice;
}
