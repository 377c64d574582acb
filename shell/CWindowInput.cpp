// SPDX-License-Identifier: GPL-3.0-or-later
// The window's input: keys, typed text, the mouse over the skin's buttons, the window's own
// events, and the screen commands the buttons send.
#include <SDL.h>

#include <cstdlib>

#include "CWindowInput.h"

#include "CGameApp.h"
#include "CGameEngine.h"
#include "CGameScreen.h"
#include "CInputLine.h"
#include "CMessageZone.h"
#include "InputMapping.h"

namespace {

// The next code point of a UTF-8 text (SDL's typed text); a broken sequence gives one
// replacement character per byte rather than a wrong letter.
uint32_t NextCodePoint(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

bool IsPadEvent(uint32_t type) {
    return type >= SDL_CONTROLLERAXISMOTION && type <= SDL_CONTROLLERDEVICEREMAPPED;
}

bool IsInputEvent(uint32_t type) {
    return IsPadEvent(type) || (type >= SDL_KEYDOWN && type <= SDL_MOUSEWHEEL);
}

}  // namespace

void CWindowInput::HandleEvent(const SDL_Event& event) {
    // Any event may change the picture (a key, the pointer over a dialog); a window event may
    // also have uncovered it.
    if (event.type == SDL_WINDOWEVENT) app.GameWindow().Frames().Expose();
    else app.GameWindow().Frames().Touch();
    if (IsInputEvent(event.type)) app.GameWindow().InputHandled();
    switch (event.type) {
    case SDL_QUIT:
        app.PostLocalEvent(GameEventType::QUIT);
        return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        app.GameWindow().DeviceReset(event);
        return;
    case SDL_WINDOWEVENT:
        WindowEvent(event.window);
        if (CDialogHost* dialogs = app.GameWindow().Dialogs()) dialogs->ProcessEvent(event);
        return;
    default:
        break;
    }
    // An open dialog or message box has the keyboard and the mouse: neither game keys, nor
    // Esc, nor the skin's buttons reach the game behind it.
    if (IsPadEvent(event.type)) {
        app.Controls().PadEvent(event);
        return;
    }
    // A key let go under a dialog lets go of what it held in the game.
    if (event.type == SDL_KEYUP) KeyUp(event.key);
    CDialogHost* dialogs = app.GameWindow().Dialogs();
    if (!dialogs) return;
    const bool dialogUp = dialogs->WantsInput();
    const bool taken = dialogs->ProcessEvent(event);
    if (dialogUp || taken) return;
    switch (event.type) {
    case SDL_KEYDOWN:
        KeyDown(event.key);
        break;
    case SDL_TEXTINPUT:
        TextInput(event.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) MouseButton(event.button.x, event.button.y, true);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) MouseButton(event.button.x, event.button.y, false);
        break;
    case SDL_MOUSEMOTION:
        MouseMove(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEWHEEL:
        MouseWheel(event.wheel.y);
        break;
    default:
        break;
    }
}

void CWindowInput::MouseWheel(int steps) {
    // The wheel over the chat or the players list scrolls it, a line a notch, as its
    // arrows do; up shows older lines.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const SDL_Point p = app.GameWindow().MapPoint(x, y);
    if (!app.Screen() || steps == 0) return;
    CMessageZone* chat = app.Screen()->Elements().ChatZone();
    CMessageZone* players = app.Screen()->Elements().PlayersZone();
    const bool overChat = chat && chat->Covers(p.x, p.y);
    if (!overChat && !(players && players->Covers(p.x, p.y))) return;
    const int older = overChat ? CGameApp::SCREEN_CHAT_OLDER : CGameApp::SCREEN_PLAYERS_OLDER;
    const int newer = overChat ? CGameApp::SCREEN_CHAT_NEWER : CGameApp::SCREEN_PLAYERS_NEWER;
    for (int i = 0; i < std::abs(steps); ++i) ScrollZone(steps > 0 ? older : newer);
    app.GameWindow().Frames().Touch();
}

void CWindowInput::WindowEvent(const SDL_WindowEvent& event) {
    app.GameWindow().WindowEvent(event);
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        // A game alone does not go on while the player is elsewhere: the menu holds it.
        if (app.Session() && app.Session()->PausesWhenWindowLeft() && app.SessionEngine() &&
            app.SessionEngine()->Playing() && !app.DialogOpen())
            app.ModeCommand(ModeCommandId::MAIN_MENU);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        app.PostLocalEvent(GameEventType::QUIT);
        break;
    default:
        break;
    }
}

void CWindowInput::KeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_ESCAPE) {
        if (!key.repeat)
            app.ModeCommand(ModeCommandId::MAIN_MENU);
        return;
    }
    if (app.ReplayKey(sym)) return;
    if (sym == SDLK_TAB && !chatActive && !key.repeat && WatchNextTable()) return;
    // Enter over a lost game alone plays the next one.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && !key.repeat && app.KeepsHighScores() && app.Screen() &&
        app.Screen()->GameOverShown()) {
        app.ModeCommand(ModeCommandId::SOLO_GAME);
        return;
    }
    if (chatActive) {
        // Typed characters come as text; these keys edit and send the line. Sent, the line
        // closes: the keys that follow play again instead of typing into it.
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
            ChatCharacter(13);
            CloseChat();
            return;
        }
        if (sym == SDLK_BACKSPACE) ChatCharacter(8);
        if (sym == SDLK_a && (key.keysym.mod & KMOD_CTRL)) {
            ChatSelectAll();
            return;
        }
    }
    app.Controls().KeyDown(key);
}

void CWindowInput::KeyUp(const SDL_KeyboardEvent& key) { app.Controls().KeyUp(key); }

bool CWindowInput::WatchNextTable() {
    CGameEngine* engine = app.SessionEngine();
    if (!app.Session() || !app.Session()->Watching() || !engine) return false;
    // The next seated table after the one looked at, round to the first.
    const int count = app.TableCount();
    const int from = engine->WatchedTable();
    for (int step = 1; step <= count; ++step) {
        const int t = (from + step + count) % count;
        if (engine->SeatAt(t) != 0) {
            engine->WatchTable(t);
            app.GameWindow().Frames().Touch();
            return true;
        }
    }
    return true;
}

void CWindowInput::TextInput(const char* utf8) {
    if (chatActive) {
        const std::string text = utf8 ? utf8 : "";
        size_t at = 0;
        while (at < text.size()) {
            const uint32_t code = NextCodePoint(text, at);
            if (code >= 32) ChatCharacter(static_cast<int>(code));
        }
        return;
    }
}

void CWindowInput::MouseButton(int x, int y, bool down) {
    const SDL_Point p = app.GameWindow().MapPoint(x, y);
    if (down) {
        mouseDown = true;
        HitTestButtons(app.Lists(), p.x, p.y, 0);
        return;
    }
    mouseDown = false;
    // A click that no button takes closes the chat line; on the hosted game's link it
    // copies the link.
    if (HitTestButtons(app.Lists(), p.x, p.y, 1)) return;
    CloseChat();
    CopyShareLinkAt(p);
}

void CWindowInput::MouseMove(int x, int y) {
    if (!mouseDown) return;
    const SDL_Point p = app.GameWindow().MapPoint(x, y);
    HitTestButtons(app.Lists(), p.x, p.y, 0);
}

void CWindowInput::ScreenCommand(int command) {
    switch (command) {
    case CGameApp::SCREEN_FULL_SCREEN:
        if (!app.GameWindow().ToggleFullScreen()) app.PostLocalEvent(GameEventType::QUIT);
        if (CGameScreen* screen = app.Screen()) screen->Elements().ShowFullScreen(!app.GameWindow().Windowed());
        return;
    case CGameApp::SCREEN_CHAT_OLDER:
    case CGameApp::SCREEN_CHAT_NEWER:
    case CGameApp::SCREEN_PLAYERS_OLDER:
    case CGameApp::SCREEN_PLAYERS_NEWER:
        ScrollZone(command);
        return;
    case CGameApp::SCREEN_LAUNCH:
        // Out of a round against the computer, the button is the out dialog's Retry.
        if (app.Session() && app.Session()->OffersRetry())
            app.Session()->RestartRound();
        else if (app.LaunchStartsRounds())
            app.Session()->StartRound();
        return;
    case CGameApp::SCREEN_CHAT_INPUT:
        if (app.WithOthers()) {
            chatActive = true;
            ChatFocus(true);
        }
        return;
    default:
        return;
    }
}

void CWindowInput::CloseChat() {
    chatActive = false;
    ChatFocus(false);
}

void CWindowInput::EnsureWindowed() {
    if (!app.GameWindow().Windowed()) ScreenCommand(CGameApp::SCREEN_FULL_SCREEN);
}

void CWindowInput::SendChatLine(const std::string& text) {
    if (CGameEngine* engine = app.WithOthers() ? app.SessionEngine() : nullptr)
        engine->SendChat(PlayerAction::CHAT, text);
}

void CWindowInput::ScrollZone(int command) {
    if (!app.Screen()) return;
    CMessageZone* zone = command == CGameApp::SCREEN_CHAT_OLDER || command == CGameApp::SCREEN_CHAT_NEWER
                             ? app.Screen()->Elements().ChatZone()
                             : app.Screen()->Elements().PlayersZone();
    if (!zone) return;
    if (command == CGameApp::SCREEN_CHAT_OLDER || command == CGameApp::SCREEN_PLAYERS_OLDER) zone->ScrollOlder();
    else zone->ScrollNewer();
}

void CWindowInput::ChatCharacter(int code) {
    if (CInputLine* line = app.Screen() ? app.Screen()->Elements().ChatLine() : nullptr) line->OnCharacter(code);
}

void CWindowInput::ChatSelectAll() {
    if (CInputLine* line = app.Screen() ? app.Screen()->Elements().ChatLine() : nullptr) line->SelectAll();
}

void CWindowInput::ChatFocus(bool on) {
    if (CInputLine* line = app.Screen() ? app.Screen()->Elements().ChatLine() : nullptr) line->SetFocus(on);
}

bool CWindowInput::CopyShareLinkAt(const SDL_Point& p) {
    if (!app.Screen()) return false;
    const std::string link = app.Screen()->ShareLinkAt(p.x, p.y);
    if (link.empty() || SDL_SetClipboardText(link.c_str()) != 0) return false;
    app.Screen()->AddNotice(CGameScreen::LINK_COPIED + link);
    return true;
}
