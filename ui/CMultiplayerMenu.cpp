/*
 * Shows three picture buttons and turns the one pressed into a mode command. Draw hands each press
 * to Choose, and Cancel does the same with BACK, so the dialog has one way out. Choose lets the
 * first valid choice through and ignores later ones.
 */
#include "CMultiplayerMenu.h"

#include <imgui.h>

#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float TEXT_BUTTON_WIDTH = 240.0f;
}

CMultiplayerMenu::CMultiplayerMenu(const std::string& programFolder)
    : host_(MediaPath(programFolder, "m_host.bmp")),
      join_(MediaPath(programFolder, "m_join.bmp")),
      back_(MediaPath(programFolder, "m_back.bmp")) {}

void CMultiplayerMenu::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("###MultiplayerMenu", screenWidth, screenHeight)) {
        SDL_Renderer* renderer = context.Renderer();
        if (PictureButton("Host Game", host_, renderer, TEXT_BUTTON_WIDTH))
            Choose(context, HOST_GAME);
        if (PictureButton("Join Game", join_, renderer, TEXT_BUTTON_WIDTH))
            Choose(context, JOIN_GAME);
        if (PictureButton("Back", back_, renderer, TEXT_BUTTON_WIDTH)) Choose(context, BACK);
    }
    // Called whether or not the window's contents were drawn, as ImGui wants an End for every
    // Begin.
    ImGui::End();
}

void CMultiplayerMenu::Choose(IDialogContext& context, int button) {
    // Indexed by the button number, so the entries must stand in the order of the button
    // constants.
    static const ModeCommandId COMMANDS[BUTTONS] = {ModeCommandId::HOST_DIALOG, ModeCommandId::JOIN,
                                                    ModeCommandId::MAIN_MENU};
    if (closed_ || button < 0 || button >= BUTTONS) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(COMMANDS[button]);
}

void CMultiplayerMenu::Cancel(IDialogContext& context) { Choose(context, BACK); }

void CMultiplayerMenu::ReleasePictures() {
    host_.Release();
    join_.Release();
    back_.Release();
}
