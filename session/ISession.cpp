/*
 * The default pause stops or restarts the session engine's fall, if it has one.
 */
#include "ISession.h"

#include "CGameEngine.h"

void ISession::Pause(bool paused) {
    CGameEngine* engine = Engine();
    if (!engine) return;
    if (paused) engine->Pause();
    else engine->Resume();
}
