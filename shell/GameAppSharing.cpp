// SPDX-License-Identifier: GPL-3.0-or-later
// The hosted game's link, which the host hands to the players it invites.
#include <SDL.h>

#include "CGameApp.h"
#include "CGameScreen.h"

bool CGameApp::CopyShareLinkAt(const SDL_Point& p) {
    if (!screen) return false;
    const std::string link = screen->ShareLinkAt(p.x, p.y);
    if (link.empty() || SDL_SetClipboardText(link.c_str()) != 0) return false;
    screen->AddNotice(CGameScreen::LINK_COPIED + link);
    return true;
}
