/*
 * Draws the main menu and turns each click into mode commands on the dialog context. Draw calls
 * Resume, TakeTable or Choose; Choose may hand over to Ask, whose Yes answer clears the flag that
 * raised the question and calls Choose again. A choice that goes through ends in Close, so the
 * context gets the chosen command first, then RESUME, then EndDialog. The flags closed_ and
 * asking_ keep a finished menu, or one waiting for an answer, from acting on further input.
 */
#include "CMainMenu.h"

#include <imgui.h>

#include "DialogWidgets.h"
#include "IModeCommands.h"

namespace {
constexpr float TEXT_BUTTON_WIDTH = 260.0f;

struct MenuButton {
    const char* label;
    const char* picture;
};
// Indexed by the Button enum, so the rows must stay in its order. A new enum value needs a row
// here, or its label and picture would be null.
const MenuButton BUTTON_TABLE[CMainMenu::BUTTONS] = {
    {"Single Player", "m_single.bmp"}, {"Multiplayer", "m_multi.bmp"},
    {"Options", "m_options.bmp"},      {"High Scores", "m_high.bmp"},
    {"Replays", "m_replays.bmp"},      {"Help", "m_aide.bmp"},            {"About", "m_about.bmp"},
    {"Exit", "m_exit.bmp"},
};
}  // namespace

CMainMenu::CMainMenu(const std::string& programFolder, bool connected)
    : programFolder_(programFolder),
      connected_(connected),
      resumePicture_(MediaPath(programFolder, "m_resume.bmp")),
      title_(MediaPath(programFolder, "title.bmp")) {
    for (int i = 0; i < BUTTONS; ++i) {
        const char* file = BUTTON_TABLE[i].picture;
        // Which picture Multiplayer shows is decided by the connection when the menu opens.
        if (i == MULTIPLAYER && connected_) file = "m_disconnect.bmp";
        // Every slot is filled here, since Draw, PicturePath and ReleasePictures dereference them
        // without a null check.
        pictures_[i] = std::make_unique<CMenuPicture>(MediaPath(programFolder, file));
    }
}

const char* CMainMenu::Label(int button) {
    return button >= 0 && button < BUTTONS ? BUTTON_TABLE[button].label : "";
}

void CMainMenu::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("###MainMenu", screenWidth, screenHeight)) {
        SDL_Renderer* renderer = context.Renderer();
        // On a small screen (a 640 x 480 skin) the pictures shrink so that Exit stays in view.
        const float spacing = ImGui::GetStyle().ItemSpacing.y;
        // Get comes before Height because the picture is loaded on first use and its height is 0
        // until then.
        float height = title_.Get(renderer) ? title_.Height() + spacing : 0.0f;
        // Each row counts its own height plus one gap: with a spacing of 8, a picture 50 high adds
        // 58. A missing picture counts as one text button.
        auto heightOf = [&](CMenuPicture& picture) {
            return (picture.Get(renderer) ? picture.Height() : ImGui::GetFrameHeight()) + spacing;
        };
        for (const auto& picture : pictures_) height += heightOf(*picture);
        if (OffersResume()) height += heightOf(resumePicture_);
        const float scale = FitScale(height, screenHeight);
        if (SDL_Texture* title = title_.Get(renderer)) {
            ImGui::Image(static_cast<ImTextureID>(title),
                         ImVec2(title_.Width() * scale, title_.Height() * scale));
        } else {
            CentredText("Mivara");
            ImGui::Separator();
        }
        if (OffersResume() && !closed_ &&
            PictureButton(RESUME, resumePicture_, renderer, TEXT_BUTTON_WIDTH, scale))
            Resume(context);
        if (watching_ && !closed_ && DialogButton(TAKE_TABLE, ImVec2(TEXT_BUTTON_WIDTH, 0.0f)))
            TakeTable(context);
        // The loop tests closed_ so that drawing stops as soon as a button has ended the menu
        // within this frame.
        for (int i = 0; i < BUTTONS && !closed_; ++i) {
            const char* label = BUTTON_TABLE[i].label;
            if (i == MULTIPLAYER && connected_) label = "Disconnect";
            if (PictureButton(label, *pictures_[i], renderer, TEXT_BUTTON_WIDTH, scale))
                Choose(context, i);
        }
    }
    // Outside the if, because Dear ImGui wants an End for each Begin, whatever Begin returned.
    ImGui::End();
}

void CMainMenu::Choose(IDialogContext& context, int button) {
    if (closed_ || asking_) return;
    if (button == SINGLE_PLAYER && gameInProgress_) {
        Ask(context, NEW_GAME_CAPTION, NEW_GAME_QUESTION, SINGLE_PLAYER);
        return;
    }
    if (button == EXIT && roundPlaying_) {
        Ask(context, EXIT_CAPTION, EXIT_QUESTION, EXIT);
        return;
    }
    switch (button) {
        case SINGLE_PLAYER:
            // The game given up stops here: it does not fall on under the next dialog.
            if (abandoned_) context.GiveCommand(ModeCommandId::LEAVE_SESSION);
            context.GiveCommand(ModeCommandId::SINGLE_PLAYER_MENU);
            break;
        case MULTIPLAYER:
            context.GiveCommand(connected_ ? ModeCommandId::LEAVE_SESSION
                                           : ModeCommandId::MULTIPLAYER_MENU);
            break;
        case OPTIONS:
            context.GiveCommand(ModeCommandId::OPTIONS);
            break;
        case HIGH_SCORES:
            context.GiveCommand(ModeCommandId::HIGH_SCORES);
            break;
        case REPLAYS:
            context.GiveCommand(ModeCommandId::REPLAYS);
            break;
        case HELP:
            context.GiveCommand(ModeCommandId::HELP);
            break;
        case ABOUT:
            context.GiveCommand(ModeCommandId::ABOUT);
            break;
        case EXIT:
            context.GiveCommand(ModeCommandId::QUIT);
            break;
        // An unknown button returns without reaching Close: no command is given and the menu stays
        // open.
        default: return;
    }
    Close(context);
}

void CMainMenu::Resume(IDialogContext& context) {
    if (!asking_) Close(context);  // closing gives the resume command
}

void CMainMenu::TakeTable(IDialogContext& context) {
    if (closed_ || asking_ || !watching_) return;
    context.GiveCommand(ModeCommandId::TAKE_TABLE);
    Close(context);
}

void CMainMenu::Ask(IDialogContext& context, const char* caption, const char* text, int button) {
    asking_ = true;
    DialogMessage question;
    question.caption = caption;
    question.text = text;
    question.buttons = BoxButtons::YesNo;
    question.noByDefault = true;
    // The answer comes later, so this menu and the context, both held by reference, must still
    // exist then.
    question.answered = [this, &context, button](BoxAnswer answer) {
        // Cleared before anything else, or the Choose below would return at once. After No, the
        // menu is usable again with its other flags unchanged.
        asking_ = false;
        if (answer != BoxAnswer::Yes) return;
        // Clearing gameInProgress_ stops the question from coming back. Yes to a new game thus
        // gives LEAVE_SESSION, SINGLE_PLAYER_MENU and RESUME, in that order.
        if (button == SINGLE_PLAYER) {
            gameInProgress_ = false;
            abandoned_ = true;
        }
        if (button == EXIT) roundPlaying_ = false;
        Choose(context, button);
    };
    context.ShowMessage(std::move(question));
}

void CMainMenu::Cancel(IDialogContext& context) {
    // While a question is open, cancelling the menu does nothing, so the answer still finds it
    // open.
    if (!asking_) Close(context);
}

void CMainMenu::Close(IDialogContext& context) {
    if (closed_) return;
    // Set before the calls below, so that RESUME and EndDialog are given once per menu.
    closed_ = true;
    context.GiveCommand(ModeCommandId::RESUME);
    context.EndDialog();
}

void CMainMenu::ReleasePictures() {
    title_.Release();
    resumePicture_.Release();
    for (auto& picture : pictures_) picture->Release();
}
