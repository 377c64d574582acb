/*
 * Plays a piece out on a copied table, so that a placement can be judged before a key is pressed.
 * Land and Stack work out the landing row from the column's highest block, row 0 being the top.
 * Land then hands over to PlayChain, which alternates Scan and FallFully until a scan finds
 * nothing and adds everything up in one LandingOutcome. These calls change the board they run on,
 * so each trial needs its own copy.
 */
#include "CBotBoard.h"

#include "SpellCatalogue.h"

namespace {
constexpr int LAST_ROW = CBotBoard::ROWS - 1;
constexpr int HIGH_LANDING_ROW = 2;  // a landing this high ends the game unless it clears
}  // namespace

CBotBoard CBotBoard::FromCells(const int8_t* cells) {
    CBotBoard board;
    for (int i = 0; i < COLUMNS * ROWS; ++i) board.codes[i] = cells[i] < 0 ? EMPTY : cells[i];
    return board;
}

CBotBoard CBotBoard::FromSnapshot(const uint8_t* cells) {
    CBotBoard board;
    for (int i = 0; i < COLUMNS * ROWS; ++i)
        board.codes[i] = cells[i] > LAST_SPELL ? EMPTY : static_cast<int8_t>(cells[i]);
    return board;
}

int CBotBoard::Top(int x) const {
    for (int y = 0; y < ROWS; ++y)
        if (Code(x, y) != EMPTY) return y;
    return ROWS;
}

int CBotBoard::BlockCount() const {
    int n = 0;
    for (int8_t c : codes) n += c != EMPTY;
    return n;
}

void CBotBoard::Clear(int x, int y) {
    if (x >= 0 && x < COLUMNS && y >= 0 && y < ROWS) Set(x, y, EMPTY);
}

bool CBotBoard::Fall() {
    return TableRules::GravityStep([this](int x, int y) { return Colour(x, y); },
                                   [this](int x, int y) {
                                       // The full code moves, not just the colour, so a falling
                                       // spell block keeps its spell.
                                       Set(x, y + 1, Code(x, y));
                                       Set(x, y, EMPTY);
                                   });
}

void CBotBoard::FallFully() {
    while (Fall()) {
    }
}

int CBotBoard::Scan(LandingOutcome& outcome) {
    // Marks first, then removes: a cell in two lines goes once.
    std::array<bool, COLUMNS * ROWS> marked{};
    int count = 0;
    // Lines are matched by colour, so spell blocks line up with plain ones.
    TableRules::FindLines([this](int x, int y) { return Colour(x, y); },
                          [&](int x, int y) {
                              bool& m = marked[x * ROWS + y];
                              if (!m) ++count;
                              m = true;
                          });
    if (count == 0) return 0;
    for (int i = 0; i < COLUMNS * ROWS; ++i)
        if (marked[i]) {
            if (codes[i] > 6) ++outcome.spells;
            codes[i] = EMPTY;
        }
    outcome.removed += count;
    outcome.points += TableRules::ScorePoints(count, outcome.comboLevel);
    return count;
}

void CBotBoard::PlayChain(LandingOutcome& outcome, bool highLanding) {
    if (highLanding) {
        // The engine scans a high landing at once, and if it cleared, scans once more after
        // a single gravity step; no clear means the table is full.
        if (Scan(outcome) == 0) {
            outcome.lost = true;
            return;
        }
        Fall();
        Scan(outcome);
    } else {
        Scan(outcome);
    }
    // Falls before it scans, so blocks left hanging are brought down even if the first scan
    // cleared nothing. It ends because each further round has removed blocks.
    for (;;) {
        FallFully();
        if (Scan(outcome) == 0) return;
    }
}

LandingOutcome CBotBoard::Settle() {
    LandingOutcome outcome;
    PlayChain(outcome, false);
    return outcome;
}

LandingOutcome CBotBoard::Stack(int x, const PieceCodes& piece) {
    LandingOutcome outcome;
    const int y = Top(x) - 1;
    // A landing on row 2 still fits, filling rows 2, 1 and 0, but already counts as lost.
    outcome.lost = y <= HIGH_LANDING_ROW;
    const int32_t parts[3] = {piece.bottom, piece.middle, piece.top};
    for (int i = 0; i < 3; ++i)
        if (y - i >= 0) Set(x, y - i, static_cast<int8_t>(parts[i]));
    return outcome;
}

LandingOutcome CBotBoard::Land(int x, const PieceCodes& piece) {
    LandingOutcome outcome;
    const bool passThrough =
        piece.bottom == CGameEngine::PIECE_SPECIAL && piece.top == SpecialTop::ACID_RAIN;
    // Acid rain goes to the bottom whatever the column holds, so even a full column does not lose
    // here.
    int y = passThrough ? LAST_ROW : Top(x) - 1;
    if (y < 0) {
        // No room at all: the piece lands where it appears and cannot clear anything.
        outcome.lost = true;
        return outcome;
    }
    const bool bomb = piece.bottom == CGameEngine::PIECE_SPECIAL &&
                      (piece.top == SpecialTop::SMALL_BOMB || piece.top == SpecialTop::MAXI_BOMB);
    if (bomb && y <= HIGH_LANDING_ROW) {
        // The blasts come after the landing's scan: the table must clear a line by itself.
        CBotBoard before = *this;
        LandingOutcome ignored;
        if (before.Scan(ignored) == 0) {
            outcome.lost = true;
            return outcome;
        }
    }
    if (piece.bottom == CGameEngine::PIECE_SPECIAL) {
        switch (piece.top) {
        // Nine cells two apart, then the 3 by 3 square below: 17 different cells, as the centre is
        // in both. Clear skips those off the table, and none of them count towards removed or
        // points.
        case SpecialTop::MAXI_BOMB:
            for (int dx = -2; dx <= 2; dx += 2)
                for (int dy = -2; dy <= 2; dy += 2) Clear(x + dx, y + dy);
            [[fallthrough]];
        case SpecialTop::SMALL_BOMB:
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) Clear(x + dx, y + dy);
            break;
        case SpecialTop::COLOUR_REMOVER:
            // On the bottom row there is no block underneath to take a colour from.
            if (y < LAST_ROW) {
                int8_t colour = Colour(x, y + 1);
                for (int cx = 0; cx < COLUMNS; ++cx)
                    for (int cy = 0; cy < ROWS; ++cy)
                        if (Colour(cx, cy) == colour) Set(cx, cy, EMPTY);
            }
            break;
        case SpecialTop::ACID_RAIN:
            for (int cy = 0; cy < ROWS; ++cy) Set(x, cy, EMPTY);
            break;
        default:
            break;
        }
    } else if (piece.bottom == CGameEngine::PIECE_RAIN) {
        // A rain drop leaves a single block, taken from the middle part.
        Set(x, y, static_cast<int8_t>(piece.middle));
    } else {
        const int32_t parts[3] = {piece.bottom, piece.middle, piece.top};
        // Parts above the table are dropped: landing on row 1 keeps the bottom and middle blocks.
        for (int i = 0; i < 3; ++i)
            if (y - i >= 0) Set(x, y - i, static_cast<int8_t>(parts[i]));
    }
    // A high bomb has passed its own check above, on the table before the blast, so it takes the
    // ordinary chain.
    PlayChain(outcome, y <= HIGH_LANDING_ROW && !bomb);
    return outcome;
}
