#pragma once
#include <SDL.h>
#include <imgui.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "CDialog.h"
#include "CDialogGlyphs.h"
#include "CDialogNavigation.h"
#include "IModeCommands.h"

class CMessageBoxes;
struct ImGuiContext;

// Shows the menus and dialogs with Dear ImGui, drawn into the back buffer over the game
// screen, which keeps animating behind them. One dialog is open at a time: a request while
// one is open is dropped. When a dialog ends, it is deleted and the host is free again
// before the dialog's mode commands are given, so a command that opens the next dialog
// always succeeds. Message boxes are modal popups over everything.
//
// Everything here runs on the window thread, which owns the window and the renderer.
class CDialogHost final : private IDialogContext {
public:
    // Window point -> game-screen (back buffer) point, the game's own mouse mapping.
    using MouseMapper = std::function<SDL_Point(int windowX, int windowY)>;

    CDialogHost(SDL_Window* window, SDL_Renderer* renderer, IModeCommands& commands);
    ~CDialogHost() override;
    CDialogHost(const CDialogHost&) = delete;
    CDialogHost& operator=(const CDialogHost&) = delete;

    // false when another dialog is open (the new one is dropped).
    bool Open(std::unique_ptr<CDialog> dialog);
    bool DialogOpen() const { return dialog_ != nullptr; }
    // The open dialog changes by itself (CDialog::Animates); false when none is open.
    bool DialogAnimates() const { return dialog_ && dialog_->Animates(); }
    // The dialogs' atlas holds the character: texts draw it rather than a box.
    bool DrawsCharacter(ImWchar c) const;
    // While true the shell keeps game keys, Esc and skin-button clicks from the game.
    bool WantsInput() const { return dialog_ != nullptr || !messages_.empty(); }

    // Feeds one SDL event; true when a dialog or message box took it.
    bool ProcessEvent(const SDL_Event& event);
    // Keys wait to reach the dialogs at the next frames: draw them.
    bool InputPending() const { return WantsInput() && navigation_.Pending(); }
    // Where other input devices add their presses to the dialogs' keyboard navigation.
    CDialogNavigation& Navigation() { return navigation_; }
    void SetMouseMapper(MouseMapper mapper) { mapper_ = std::move(mapper); }

    // Draws the open dialog and message box into the back buffer (call before present),
    // then closes a dialog that ended and gives its commands. Does nothing when nothing is
    // open. With `onlyIfChanged`, dialogs that would look exactly as the last drawn ones
    // are not drawn again (the frame is run all the same). `prepare` runs just before the
    // drawing (refills the back buffer). True when it drew.
    bool Frame(SDL_Texture* backBuffer, bool onlyIfChanged = false,
               const std::function<void()>& prepare = {});

    // Shows a message box (also when no dialog is open). Window thread only.
    void ShowMessage(DialogMessage message) override;
    // The text of the box on screen now: "" when none is, and until the box's first frame has
    // drawn it (a key pressed before that is no answer to it).
    std::string MessageText() const {
        return messages_.empty() || !messageShown_ ? std::string() : messages_.front().text;
    }
    // The boxes the rest of the game posts (any thread) are shown from here, one by one.
    void SetMessageSource(CMessageBoxes* boxes) { boxSource_ = boxes; }
    // The renderer's textures were lost: they are made again on the next frame.
    void OnDeviceReset();

private:
    void EndDialog() override { endRequested_ = true; }
    void GiveCommand(ModeCommandId command) override;
    void AfterClose(std::function<void()> action) override { pending_.push_back(std::move(action)); }
    SDL_Renderer* Renderer() override { return renderer_; }

    void DrawMessageBox(int width, int height, bool escape, bool enter);
    void Answer(BoxAnswer answer);
    void Settle();
    void PullMessages();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    IModeCommands& modeCommands_;
    ImGuiContext* imgui_ = nullptr;
    // The atlas grows with the characters the frames' texts show.
    std::unique_ptr<CDialogGlyphs> glyphs_;
    MouseMapper mapper_;

    std::unique_ptr<CDialog> dialog_;
    bool endRequested_ = false;
    std::vector<std::function<void()>> pending_;  // commands and actions, in order

    CMessageBoxes* boxSource_ = nullptr;
    std::deque<DialogMessage> messages_;
    unsigned messageSerial_ = 0;  // each box is a new popup, even with the same caption
    bool messageShown_ = false;

    CDialogNavigation navigation_;
    bool mouseSeen_ = false;
    uint64_t drawnLook_ = 0;  // what the last drawn frame's draw lists hold, in brief
    SDL_Point mouse_{0, 0};  // window coordinates of the last mouse event
};
