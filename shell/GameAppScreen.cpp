// The program's side of the game screen: building it, and what the shell asks of it.
#include "CGameApp.h"

class CGameScreen {};

void CGameApp::ScreenDeleter::operator()(CGameScreen* s) const { delete s; }

void CGameApp::MakeScreen() {}
void CGameApp::DropScreen() { screen.reset(); }
bool CGameApp::KeysActive() const { return true; }
bool CGameApp::InvertedControls() const { return false; }
int32_t CGameApp::OwnTableDisplay() const { return engine ? engine->OwnTable() : -1; }
void CGameApp::ClearBlockSprites() {}
void CGameApp::HidePieces() {}
void CGameApp::SetGameRunning(bool) {}
void CGameApp::LayoutGameScreen() {}
void CGameApp::SetLaunchButton(int) {}
void CGameApp::ClearRoster() {}
void CGameApp::ScrollZone(int) {}
void CGameApp::ChatCharacter(int) {}
void CGameApp::ChatFocus(bool) {}
