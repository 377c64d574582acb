#pragma once
#include <functional>
#include <string>

#include "IModeCommands.h"

struct SDL_Renderer;

// A message box over the game screen, modal over the open dialog (if any).
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

struct DialogMessage {
    std::string caption;
    std::string text;
    BoxButtons buttons = BoxButtons::Ok;
    bool errorIcon = false;
    std::function<void(BoxAnswer)> answered;  // may be empty
    // A question whose Yes throws something away: Enter (and the focus) answer No.
    bool noByDefault = false;
};

// What a dialog may ask of the dialog host while it is drawn or answers a key. All of it
// runs on the window thread.
class IDialogContext {
public:
    virtual ~IDialogContext() = default;
    // The dialog closes at the end of this frame; it is deleted then.
    virtual void EndDialog() = 0;
    // Given to the shell in order once the dialog has closed, so that a command opening the
    // next dialog always finds the host free.
    virtual void GiveCommand(ModeCommandId command) = 0;
    // Runs once the dialog has closed, in order with the commands given.
    virtual void AfterClose(std::function<void()> action) = 0;
    virtual void ShowMessage(DialogMessage message) = 0;
    // For the dialog's pictures (textures are made on the window's renderer).
    virtual SDL_Renderer* Renderer() = 0;
};

// One menu or dialog. Dialogs never do the work they offer: they end and give mode commands.
class CDialog {
public:
    virtual ~CDialog() = default;
    // Draws the dialog's window; called once per frame inside the ImGui frame, with the
    // game screen's size (the back buffer's) in pixels.
    virtual void Draw(IDialogContext& context, int screenWidth, int screenHeight) = 0;
    // Esc, or closing the dialog another way.
    virtual void Cancel(IDialogContext& context) = 0;
    // Enter: the default button, when the dialog has one.
    virtual void Accept(IDialogContext&) {}
    // The renderer lost its textures: forget the pictures, the next Draw loads them again.
    virtual void ReleasePictures() {}
    // Whether the dialog changes by itself (a caret, a list that fills from the network)
    // and must be drawn again at its refresh; one that shows only what input changes says no.
    virtual bool Animates() const { return true; }
};
