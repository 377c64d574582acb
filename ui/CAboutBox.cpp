/*
 * Lays out the title picture, centred credit lines and an OK button each frame; OK, Enter and Esc
 * all end in Cancel, which closes the dialog and queues the main menu.
 */
#include "CAboutBox.h"

#include <imgui.h>

#include "DialogWidgets.h"
#include "IModeCommands.h"

CAboutBox::CAboutBox(const std::string& programFolder, std::string webAddress)
    : title_(MediaPath(programFolder, "title.bmp")), webAddress_(std::move(webAddress)) {}

void CAboutBox::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("Dialog###About", screenWidth, screenHeight)) {
        // With no texture the picture is left out and the text starts at the top.
        if (SDL_Texture* title = title_.Get(context.Renderer())) {
            ImGui::Image(static_cast<ImTextureID>(title),
                         ImVec2(static_cast<float>(title_.Width()),
                                static_cast<float>(title_.Height())));
        }
        const std::string lines[] = {
            std::string("Mivara ") + MIVARA_VERSION, "", webAddress_, "", "Programming : Orvane", "Graphism : Orvane",
            "Music : Orvane",     "Sound FX : Orvane", "Beta Test : Orvane",
        };
        for (const std::string& line : lines) CentredText(line);
        ImGui::Spacing();
        const float width = 100.0f;
        CentreRow(1, width);
        if (DialogButton("OK", ImVec2(width, 0.0f))) Cancel(context);
    }
    // Outside the if: ImGui wants End after Begin even when Begin returned false.
    ImGui::End();
}

void CAboutBox::Cancel(IDialogContext& context) {
    // Later calls do nothing, so MAIN_MENU is queued only once per dialog.
    if (closed_) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MAIN_MENU);
}
