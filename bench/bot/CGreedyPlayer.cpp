/*
 * Plays one seat by pressing keys on an attached engine, looking no further than the current
 * piece. A NEW_PIECE event only bumps a serial and sets the time of the next press; a repeating
 * timer does the rest. Once that time has come, the tick reads the engine's view, picks a column
 * and a number of turns once per serial, then sends one key at a time until the piece is over its
 * column and dropping. The pick tries every column and turn on a copy of the table and takes the
 * one that clears the most cells.
 */
#include "CGreedyPlayer.h"

#include "GameEvents.h"
#include "SessionInterfaces.h"

namespace {
constexpr int COLUMNS = 7;
constexpr int ROWS = 15;
// Only how often the clock is checked; readyAt sets the pace, so a press can come up to one look
// late.
constexpr uint32_t LOOK_MS = 10;

bool Plain(const PieceCodes& p) {
    return p.bottom != CGameEngine::PIECE_SPECIAL && p.bottom != CGameEngine::PIECE_RAIN;
}

// Row 0 is the top: a first filled cell at row 12 gives height 3, an empty column 0.
int Height(const CGreedyPlayer::Grid& g, int x) {
    for (int y = 0; y < ROWS; ++y)
        if (g[x][y] >= 0) return ROWS - y;
    return 0;
}
}  // namespace

CGreedyPlayer::CGreedyPlayer(ITimerService& t) : timers(t) {
    timers.Start(LOOK_MS, LOOK_MS, true, [this](TimerId, intptr_t) { Tick(); });
}

// The timer callback holds `this`, so the timers are closed before the object goes.
CGreedyPlayer::~CGreedyPlayer() { timers.Close(); }

void CGreedyPlayer::RaiseEvent(const GameEventRecord& r) {
    if (r.type == static_cast<int32_t>(GameEventType::NEW_PIECE)) {
        // Tick compares this with chosenFor to see that a new choice is due.
        ++serial;
        readyAt = timers.NowMs() + REACTION_MS;
    }
}

// Returns the cells cleared, chain reactions included, or -1 for a column filled to the top. The
// grid is passed by value, so each trial starts from the same table.
int CGreedyPlayer::Clears(Grid g, int x, const int8_t (&piece)[3]) {
    int top = ROWS;
    for (int y = 0; y < ROWS; ++y)
        if (g[x][y] >= 0) {
            top = y;
            break;
        }
    if (top == 0) return -1;
    // piece[0] is the bottom cell. Cells that would stick out above the table are dropped: with
    // top at 2, rows 1 and 0 are filled and the third cell is lost.
    for (int i = 0; i < 3; ++i)
        if (top - 1 - i >= 0) g[x][top - 1 - i] = piece[i];
    int cleared = 0;
    for (;;) {
        // Every cell in a run of three or more of one colour: across, down and both diagonals.
        bool gone[COLUMNS][ROWS] = {};
        int found = 0;
        // Four directions are enough, since each run is also met from its other end.
        const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        for (int cx = 0; cx < COLUMNS; ++cx)
            for (int cy = 0; cy < ROWS; ++cy) {
                const int8_t c = g[cx][cy];
                if (c < 0) continue;
                for (const auto& d : dirs) {
                    int n = 1;
                    while (n < 3) {
                        const int nx = cx + d[0] * n, ny = cy + d[1] * n;
                        if (nx < 0 || nx >= COLUMNS || ny < 0 || ny >= ROWS || g[nx][ny] != c) break;
                        ++n;
                    }
                    if (n < 3) continue;
                    for (int k = 0; k < 3; ++k) {
                        bool& m = gone[cx + d[0] * k][cy + d[1] * k];
                        // Counts a cell once however many runs share it: a row of four is found as
                        // two overlapping threes and adds 3, then 1.
                        found += !m;
                        m = true;
                    }
                }
            }
        if (found == 0) return cleared;
        cleared += found;
        // What is left falls to rest, column by column.
        for (int cx = 0; cx < COLUMNS; ++cx) {
            // `write` never gets above the row being read, so the column can be packed in place.
            int write = ROWS - 1;
            for (int cy = ROWS - 1; cy >= 0; --cy) {
                if (gone[cx][cy] || g[cx][cy] < 0) continue;
                g[cx][write--] = g[cx][cy];
            }
            while (write >= 0) g[cx][write--] = -1;
        }
    }
}

void CGreedyPlayer::Choose(const OwnGameView& v) {
    chosenFor = serial;
    dropping = false;
    rotations = 0;
    targetColumn = v.pieceColumn;
    Grid g;
    for (int x = 0; x < COLUMNS; ++x)
        for (int y = 0; y < ROWS; ++y) {
            const int8_t c = v.cells[x * ROWS + y];
            // Codes 7 apart count as the same colour: 9 becomes 2.
            g[x][y] = y == 0 || c < 0 ? -1 : static_cast<int8_t>(c % 7);  // the top row is not drawn
        }
    int best = 0;
    if (Plain(v.piece)) {
        int8_t turns[3][3] = {
            {static_cast<int8_t>(v.piece.bottom % 7), static_cast<int8_t>(v.piece.middle % 7),
             static_cast<int8_t>(v.piece.top % 7)},
            {}, {}};
        for (int r = 1; r < 3; ++r) {  // a turn brings the middle to the bottom
            turns[r][0] = turns[r - 1][1];
            turns[r][1] = turns[r - 1][2];
            turns[r][2] = turns[r - 1][0];
        }
        for (int r = 0; r < 3; ++r)
            for (int x = 0; x < COLUMNS; ++x) {
                const int n = Clears(g, x, turns[r]);
                // Strictly better only, so ties keep the fewest turns, then the leftmost column,
                // and a full column's -1 is never picked.
                if (n > best) {
                    best = n;
                    targetColumn = x;
                    rotations = r;
                }
            }
    }
    // Pieces that are not Plain also land here, with no turns.
    if (best == 0) {
        // Nothing clears: the lowest column, the nearest of those.
        int lowest = ROWS + 1;
        for (int x = 0; x < COLUMNS; ++x) {
            const int h = Height(g, x);
            const int distance = x > v.pieceColumn ? x - v.pieceColumn : v.pieceColumn - x;
            const int bestDistance = targetColumn > v.pieceColumn ? targetColumn - v.pieceColumn
                                                                  : v.pieceColumn - targetColumn;
            // With the piece at column 3 and columns 1 and 4 equally low, 4 wins by distance 1 to
            // 2; at equal distance the left one stays.
            if (h < lowest || (h == lowest && distance < bestDistance)) {
                lowest = h;
                targetColumn = x;
            }
        }
    }
}

void CGreedyPlayer::Tick() {
    if (!engine || timers.NowMs() < readyAt) return;
    OwnGameView v;
    engine->ReadOwnView(v);
    if (!v.playing || !v.pieceActive) return;
    if (chosenFor != serial) {
        // The fast-drop key held for the last piece comes up.
        if (dropping) engine->KeyAction(PlayerAction::FAST_DROP, 1);
        // Must follow the key release above, because Choose clears `dropping`.
        Choose(v);
    }
    // Set before the key is sent, so that a NEW_PIECE raised during the key action keeps its own,
    // later-written time.
    readyAt = timers.NowMs() + PRESS_MS;
    if (rotations > 0) {
        --rotations;
        engine->KeyAction(PlayerAction::ROTATE);
    } else if (v.pieceColumn < targetColumn) {
        // The column is read afresh each time, so a sideways press that had no effect is simply
        // repeated.
        engine->KeyAction(PlayerAction::RIGHT);
    } else if (v.pieceColumn > targetColumn) {
        engine->KeyAction(PlayerAction::LEFT);
    } else if (!v.pile.empty()) {
        // Spells wait until the piece is over its column, and go one per press until the pile is
        // empty.
        engine->KeyAction(PlayerAction::CAST, TARGET_AUTO, engine->IsTopSpellDefensive());
    } else if (!dropping) {
        dropping = true;
        engine->KeyAction(PlayerAction::FAST_DROP, 0);
    } else {
        // No key was sent, so the pause set above is taken back and the next look may act at once.
        readyAt = timers.NowMs();
    }
}
