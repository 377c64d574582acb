#pragma once
#include <cstdint>
#include <string>

#include "CStateReport.h"

class CGameApp;

// What scripts that drive the real program need of it (the end-to-end tests): the game's
// state written to a file whenever it changes (MIVARA_STATE_FILE), and a spell piece early
// in every game (MIVARA_TEST_SPELL_PIECE). With MIVARA_STATE_ON_REQUEST=1 the state is
// written only after start-up and once after each SIGUSR1, with the number of requests
// answered (`answered=N`), so that a benchmark reads it without paying for it every frame.
// The program's main attaches one only when one of those is asked for; the loop calls it at
// the end of start-up, around each frame and on quitting. Window thread only.
class CTestProbe {
public:
    // `stateFile` empty: no state written; `spellPieceKind` not a spell kind: no piece.
    CTestProbe(const std::string& stateFile, int32_t spellPieceKind, bool onRequest = false);

    // Before the frame: the piece after each game's first is the test spell's block under
    // two blocks of its colour, which clear as it lands and put the spell in the pile, as a
    // bought spell piece's block would.
    void BeforeFrame(CGameApp& app);
    // After the frame (and after start-up and quitting): the state, written when it changed.
    void AfterPass(CGameApp& app);

private:
    CStateReport stateReport;
    const int32_t spellPiece;
    const bool onRequest;
    long answered = -1;  // on request: the start-up's write is the first
    bool gamePlaying = false;
};
