// SPDX-License-Identifier: GPL-3.0-or-later
// The window's input: keys, typed text, the mouse over the skin's buttons, the window's own
// events, and the screen commands the buttons send.
#include <cstdlib>

#include "CGameApp.h"
#include "CGameEngine.h"
#include "CGameScreen.h"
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

void CGameApp::HandleEvent(const SDL_Event& event) {
    // Any event may change the picture (a key, the pointer over a dialog); a window event may
    // also have uncovered it.
    if (event.type == SDL_WINDOWEVENT) gameWindow.Frames().Expose();
    else gameWindow.Frames().Touch();
    if (IsInputEvent(event.type)) gameWindow.InputHandled();
    switch (event.type) {
    case SDL_QUIT:
        PostLocalEvent(GameEventType::QUIT);
        return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        gameWindow.DeviceReset(event);
        return;
    case SDL_WINDOWEVENT:
        WindowEvent(event.window);
        if (CDialogHost* dialogs = gameWindow.Dialogs()) dialogs->ProcessEvent(event);
        return;
    default:
        break;
    }
    // An open dialog or message box has the keyboard and the mouse: neither game keys, nor
    // Esc, nor the skin's buttons reach the game behind it.
    if (IsPadEvent(event.type)) {
        controls.PadEvent(event);
        return;
    }
    // A key let go under a dialog lets go of what it held in the game.
    if (event.type == SDL_KEYUP) KeyUp(event.key);
    CDialogHost* dialogs = gameWindow.Dialogs();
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

void CGameApp::MouseWheel(int steps) {
    // The wheel over the chat or the players list scrolls it, a line a notch, as its
    // arrows do; up shows older lines.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const SDL_Point p = gameWindow.MapPoint(x, y);
    if (!screen || steps == 0) return;
    CMessageZone* chat = screen->ChatZone();
    CMessageZone* players = screen->PlayersZone();
    const bool overChat = chat && chat->Covers(p.x, p.y);
    if (!overChat && !(players && players->Covers(p.x, p.y))) return;
    const int older = overChat ? SCREEN_CHAT_OLDER : SCREEN_PLAYERS_OLDER;
    const int newer = overChat ? SCREEN_CHAT_NEWER : SCREEN_PLAYERS_NEWER;
    for (int i = 0; i < std::abs(steps); ++i) ScrollZone(steps > 0 ? older : newer);
    gameWindow.Frames().Touch();
}

void CGameApp::WindowEvent(const SDL_WindowEvent& event) {
    gameWindow.WindowEvent(event);
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        // A game alone does not go on while the player is elsewhere: the menu holds it.
        if (session && session->PausesWhenWindowLeft() && SessionEngine() &&
            SessionEngine()->Playing() && !DialogOpen())
            ModeCommand(ModeCommandId::MAIN_MENU);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostLocalEvent(GameEventType::QUIT);
        break;
    default:
        break;
    }
}

void CGameApp::KeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_ESCAPE) {
        if (!key.repeat)
            ModeCommand(ModeCommandId::MAIN_MENU);
        return;
    }
    if (ReplayKey(sym)) return;
    if (sym == SDLK_TAB && !chatActive && !key.repeat && WatchNextTable()) return;
    // Enter over a lost game alone plays the next one.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && !key.repeat && KeepsHighScores() && screen &&
        screen->GameOverShown()) {
        ModeCommand(ModeCommandId::SOLO_GAME);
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
    controls.KeyDown(key);
}

void CGameApp::KeyUp(const SDL_KeyboardEvent& key) { controls.KeyUp(key); }

bool CGameApp::WatchNextTable() {
    CGameEngine* engine = SessionEngine();
    if (!session || !session->Watching() || !engine) return false;
    // The next seated table after the one looked at, round to the first.
    const int count = settings ? settings->TableCount() : TABLE_COUNT;
    const int from = engine->WatchedTable();
    for (int step = 1; step <= count; ++step) {
        const int t = (from + step + count) % count;
        if (engine->SeatAt(t) != 0) {
            engine->WatchTable(t);
            gameWindow.Frames().Touch();
            return true;
        }
    }
    return true;
}

void CGameApp::TextInput(const char* utf8) {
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

void CGameApp::MouseButton(int x, int y, bool down) {
    const SDL_Point p = gameWindow.MapPoint(x, y);
    if (down) {
        mouseDown = true;
        HitTestButtons(lists, p.x, p.y, 0);
        return;
    }
    mouseDown = false;
    // A click that no button takes closes the chat line; on the hosted game's link it
    // copies the link.
    if (HitTestButtons(lists, p.x, p.y, 1)) return;
    CloseChat();
    CopyShareLinkAt(p);
}

void CGameApp::MouseMove(int x, int y) {
    if (!mouseDown) return;
    const SDL_Point p = gameWindow.MapPoint(x, y);
    HitTestButtons(lists, p.x, p.y, 0);
}

void CGameApp::SendWindowMessage(uint32_t message, int32_t wparam, int32_t) {
    if (message == WM_SCREEN_COMMAND) ScreenCommand(wparam);
    else if (message == WM_MODE_COMMAND)
        ModeCommand(static_cast<ModeCommandId>(wparam));
}

void CGameApp::ScreenCommand(int command) {
    switch (command) {
    case SCREEN_FULL_SCREEN:
        if (!gameWindow.ToggleFullScreen()) PostLocalEvent(GameEventType::QUIT);
        return;
    case SCREEN_CHAT_OLDER:
    case SCREEN_CHAT_NEWER:
    case SCREEN_PLAYERS_OLDER:
    case SCREEN_PLAYERS_NEWER:
        ScrollZone(command);
        return;
    case SCREEN_LAUNCH:
        // Out of a round against the computer, the button is the out dialog's Retry.
        if (session && session->OffersRetry())
            session->RestartRound();
        else if (LaunchStartsRounds())
            session->StartRound();
        return;
    case SCREEN_CHAT_INPUT:
        if (WithOthers()) {
            chatActive = true;
            ChatFocus(true);
        }
        return;
    default:
        return;
    }
}

void CGameApp::CloseChat() {
    chatActive = false;
    ChatFocus(false);
}

void CGameApp::EnsureWindowed() {
    if (!gameWindow.Windowed()) ScreenCommand(SCREEN_FULL_SCREEN);
}

void CGameApp::SendChatLine(const std::string& text) {
    if (CGameEngine* engine = WithOthers() ? SessionEngine() : nullptr)
        engine->SendChat(PlayerAction::CHAT, text);
}
