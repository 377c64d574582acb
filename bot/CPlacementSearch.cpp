#include "CPlacementSearch.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double LOST = -1e9;
constexpr int ENTRY_COLUMN = 3;  // where each new piece appears
// Weights of what a landing leaves. Heights count from the floor; the top rows are deadly
// because a piece landing in rows 0..2 without a clear ends the game.
constexpr double POINT_WEIGHT = 0.04;        // per point gained (a line of three: 12)
constexpr double SPELL_WEIGHT = 6.0;         // per spell block cleared
constexpr double HEIGHT_WEIGHT = 0.35;       // per block of height, every column
constexpr double DANGER_WEIGHT = 1.6;        // per squared row above the safe height
constexpr int SAFE_HEIGHT = 7;
constexpr double ENTRY_WEIGHT = 4.0;         // per squared row of the entry column above its safe height
constexpr int ENTRY_SAFE_HEIGHT = 6;
constexpr double BUMP_WEIGHT = 0.3;          // per row of difference between neighbour columns
constexpr double PAIR_WEIGHT = 0.8;          // two of a colour side by side
constexpr double OPEN_TWO_WEIGHT = 2.2;      // two of a colour whose third cell a piece can fill
constexpr double BURIED_WEIGHT = 0.25;       // per block under a block of another colour
constexpr double PREVIEW_WEIGHT = 0.9;       // what the next piece can make of it
constexpr size_t PREVIEW_CANDIDATES = 6;

// The eight neighbour directions, each pair of cells counted once.
constexpr int PAIR_DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

// A cell a piece can still fill soon: free, and at most three rows above its column's top.
bool Fillable(const CBotBoard& board, int x, int y) {
    if (x < 0 || x >= CBotBoard::COLUMNS || y < 0 || y >= CBotBoard::ROWS) return false;
    int top = board.Top(x);
    return y < top && y >= top - 3;
}
}  // namespace

PieceCodes CPlacementSearch::Rotated(const PieceCodes& piece, int rotations) {
    PieceCodes p = piece;
    for (int i = 0; i < rotations; ++i) p = {p.middle, p.top, p.bottom};
    return p;
}

bool CPlacementSearch::Rotates(const PieceCodes& piece) {
    return piece.bottom != CGameEngine::PIECE_SPECIAL && piece.bottom != CGameEngine::PIECE_RAIN;
}

bool CPlacementSearch::Reachable(const CBotBoard& board, const PieceSituation& s, int column,
                                 int rotations) {
    const bool passThrough =
        s.piece.bottom == CGameEngine::PIECE_SPECIAL && s.piece.top == SpecialTop::ACID_RAIN;
    if (passThrough) return true;
    int step = column > s.column ? 1 : -1;
    int current = s.column;
    int presses = rotations;
    while (current != column) {
        ++presses;
        // Where the piece is by this press: fallen on, but never below its current column's top.
        int row = s.row + static_cast<int>(presses * s.rowsPerPress);
        row = std::min(row, board.Top(current) - 1);
        int next = current + step;
        if (row < 0 || board.Code(next, std::max(row, 0)) != CBotBoard::EMPTY) return false;
        if (row >= board.Top(next)) return false;
        current = next;
    }
    return true;
}

double CPlacementSearch::OutcomeValue(const LandingOutcome& outcome) {
    if (outcome.lost) return LOST;
    return outcome.points * POINT_WEIGHT + outcome.spells * SPELL_WEIGHT;
}

double CPlacementSearch::BoardValue(const CBotBoard& board, bool plansLines) {
    double value = 0.0;
    int heights[CBotBoard::COLUMNS];
    for (int x = 0; x < CBotBoard::COLUMNS; ++x) heights[x] = board.Height(x);
    for (int x = 0; x < CBotBoard::COLUMNS; ++x) {
        int h = heights[x];
        value -= HEIGHT_WEIGHT * h;
        int over = h - SAFE_HEIGHT;
        if (over > 0) value -= DANGER_WEIGHT * over * over;
        if (x > 0) value -= BUMP_WEIGHT * std::abs(h - heights[x - 1]);
        // Blocks under a block of another colour are hard to reach.
        int top = CBotBoard::ROWS - h;
        for (int y = top + 1; y < CBotBoard::ROWS; ++y)
            if (board.Colour(x, y) != board.Colour(x, y - 1)) value -= BURIED_WEIGHT * (y - top);
    }
    int entryOver = heights[ENTRY_COLUMN] - ENTRY_SAFE_HEIGHT;
    if (entryOver > 0) value -= ENTRY_WEIGHT * entryOver * entryOver;
    if (!plansLines) return value;
    for (int x = 0; x < CBotBoard::COLUMNS; ++x) {
        for (int y = CBotBoard::ROWS - heights[x]; y < CBotBoard::ROWS; ++y) {
            int8_t v = board.Colour(x, y);
            for (const auto& d : PAIR_DIRECTIONS) {
                int x2 = x + d[0], y2 = y + d[1];
                if (x2 < 0 || x2 >= CBotBoard::COLUMNS || y2 < 0 || y2 >= CBotBoard::ROWS) continue;
                if (board.Colour(x2, y2) != v) continue;
                value += PAIR_WEIGHT;
                // The cells that would make it three, on either end of the pair.
                if (Fillable(board, x2 + d[0], y2 + d[1]) || Fillable(board, x - d[0], y - d[1]))
                    value += OPEN_TWO_WEIGHT;
            }
        }
    }
    return value;
}

std::vector<Placement> CPlacementSearch::Rank(const CBotBoard& board, const PieceSituation& s,
                                              const Options& options) {
    std::vector<Placement> ranked;
    ranked.reserve(CBotBoard::COLUMNS * 3);
    std::vector<CBotBoard> after;
    after.reserve(CBotBoard::COLUMNS * 3);
    const int turns = Rotates(s.piece) ? 3 : 1;
    for (int rotations = 0; rotations < turns; ++rotations) {
        PieceCodes codes = Rotated(s.piece, rotations);
        // A turn that gives the same colours again is no other placement.
        bool repeat = false;
        for (int earlier = 0; earlier < rotations; ++earlier) {
            PieceCodes e = Rotated(s.piece, earlier);
            repeat |= e.bottom == codes.bottom && e.middle == codes.middle && e.top == codes.top;
        }
        if (repeat) continue;
        for (int column = 0; column < CBotBoard::COLUMNS; ++column) {
            if (!Reachable(board, s, column, rotations)) continue;
            CBotBoard copy = board;
            LandingOutcome outcome = options.colourBlind && Rotates(codes)
                                         ? copy.Stack(column, codes)
                                         : copy.Land(column, codes);
            Placement p;
            p.column = column;
            p.rotations = rotations;
            p.lost = outcome.lost;
            p.value = outcome.lost ? LOST : OutcomeValue(outcome) + BoardValue(copy, options.plansLines);
            ranked.push_back(p);
            after.push_back(copy);
        }
    }
    if (options.next && !ranked.empty()) {
        // Look one piece ahead from the best few: what the preview can make of each.
        std::vector<size_t> order(ranked.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return ranked[a].value > ranked[b].value; });
        PieceSituation nextSituation;
        nextSituation.piece = *options.next;
        nextSituation.column = ENTRY_COLUMN;
        nextSituation.row = static_cast<int>(options.nextRowsAtStart);
        nextSituation.rowsPerPress = s.rowsPerPress;
        Options plain;
        plain.plansLines = options.plansLines;
        for (size_t k = 0; k < order.size(); ++k) {
            Placement& p = ranked[order[k]];
            if (p.lost) continue;
            if (k >= PREVIEW_CANDIDATES) {
                p.value -= 1e6;  // not looked at: behind every placement that was
                continue;
            }
            const CBotBoard& board1 = after[order[k]];
            double immediate = p.value - BoardValue(board1, options.plansLines);
            std::vector<Placement> second = Rank(board1, nextSituation, plain);
            double best = second.empty() ? LOST : second.front().value;
            p.value = immediate + PREVIEW_WEIGHT * best;
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Placement& a, const Placement& b) { return a.value > b.value; });
    return ranked;
}
