/*
 * Edits copies of the settings and writes them back on OK. The constructor loads each value, and
 * for several keeps a stored twin, so that Ok and Finish can tell what changed. The click and set
 * methods alter the copies, which Cancel simply drops. Ok writes the settings, then either goes to
 * Finish, which gives the commands that apply the changes, or first asks about a restart if
 * another skin was picked. The flags closed_ and asking_ keep Ok and Cancel from acting twice or
 * behind the question.
 */
#include "COptionsDialog.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <algorithm>

#include "CDataFolders.h"
#include "CProcessLauncher.h"
#include "CSettings.h"
#include "DialogWidgets.h"
#include "IModeCommands.h"
#include "SkinFolders.h"

namespace {
constexpr float LIST_WIDTH = 300.0f;
constexpr int LIST_LINES = 8;
}  // namespace

// The controls page is built from storedKeys_, so storedKeys_ must stay declared before controls_
// in the class: members are initialised in that order.
COptionsDialog::COptionsDialog(CSettings& settings, const std::string& programFolder,
                               const CProcessLauncher& launcher)
    : settings_(settings),
      launcher_(launcher),
      storedKeys_(CKeyBindings::Read(settings)),
      controls_(storedKeys_) {
    // An empty folder becomes "." and a missing slash is added, so "" gives "./Skins" and
    // "/opt/game" gives "/opt/game/Skins".
    std::string folder = programFolder.empty() ? "." : programFolder;
    if (folder.back() != '/') folder += '/';
    skins_ = ListSkinFolders({folder + "Skins", CDataFolders::UserSkins()});
    selected_ = FindSkinByPrefix(
        skins_, settings_.GetString(CSettings::SKIN_NAME, CSettings::DEFAULT_OPTIONS_SKIN));
    stretch_ = storedStretch_ = settings_.Stretch();
    framed_ = storedFramed_ = settings_.GetInt(CSettings::WINDOW_FRAME, 0) == 1;
    wholeScale_ = storedWholeScale_ = settings_.GetInt(CSettings::WHOLE_SCALE, 0) == 1;
    music_ = settings_.GetInt(CSettings::MUSIC, 1) == 1;
    levels_ = storedLevels_ = SoundLevels::Read(settings_);
}

// Moves the selection without setting restartNeeded_, since this skin is already showing. A name
// not in the list leaves the selection as it was.
void COptionsDialog::SetSkinInUse(const std::string& name) {
    for (int i = 0; i < static_cast<int>(skins_.size()); ++i)
        if (skins_[i] == name) selected_ = i;
}

// The one place that sets restartNeeded_. Clicking the line already selected returns early and so
// asks for no restart.
void COptionsDialog::SelectSkin(int index) {
    if (index < 0 || index >= static_cast<int>(skins_.size()) || index == selected_) return;
    selected_ = index;
    restartNeeded_ = true;
}

// Asks for no restart: Finish passes a changed stretch on with the DISPLAY command.
void COptionsDialog::ClickStretch() { stretch_ = !stretch_; }

void COptionsDialog::ClickMusic() { music_ = !music_; }

// Brings the level into 0 to FULL, so a call from outside the slider is held to the same range.
void COptionsDialog::SetMusicVolume(int level) {
    levels_.music = std::clamp(level, 0, SoundLevels::FULL);
}

void COptionsDialog::SetEffectsVolume(int level) {
    levels_.effects = std::clamp(level, 0, SoundLevels::FULL);
}

void COptionsDialog::ClickEffects() { levels_.effectsOn = !levels_.effectsOn; }

// Stores everything before the restart question is put, so the settings are written whatever the
// answer. Does nothing once closed or while the question is up.
void COptionsDialog::Ok(IDialogContext& context) {
    if (closed_ || asking_) return;
    settings_.SetStretch(stretch_);
    settings_.SetInt(CSettings::STRETCH, stretch_ ? 1 : 0);
    settings_.SetInt(CSettings::MUSIC, music_ ? 1 : 0);
    settings_.SetMusic(music_);
    // The skin in use stays until the next start, which reads this value.
    settings_.SetString(CSettings::SKIN_NAME, selected_ >= 0 ? skins_[selected_] : std::string());
    if (!(levels_ == storedLevels_)) levels_.Write(settings_);
    if (!(controls_.Keys() == storedKeys_)) controls_.Keys().Write(settings_);
    // Written only on a change, so an untouched choice leaves the setting as it was, even where
    // the constructor fell back to a default.
    if (framed_ != storedFramed_) settings_.SetInt(CSettings::WINDOW_FRAME, framed_ ? 1 : 0);
    if (wholeScale_ != storedWholeScale_) settings_.SetInt(CSettings::WHOLE_SCALE, wholeScale_ ? 1 : 0);
    if (!restartNeeded_) {
        Finish(context);
        return;
    }
    // Set before the message is shown, so that Ok and Cancel do nothing until the answer clears
    // it.
    asking_ = true;
    DialogMessage question;
    question.caption = RESTART_CAPTION;
    question.text = RESTART_QUESTION;
    question.buttons = BoxButtons::YesNo;
    // The answer comes through a callback that holds this dialog and the context by reference, so
    // both must still exist when it is called.
    question.answered = [this, &context](BoxAnswer answer) {
        asking_ = false;
        // Any answer but Yes carries on without a restart: the other changes are applied now,
        // while the new skin waits for the next start.
        if (answer != BoxAnswer::Yes) {
            Finish(context);
            return;
        }
        // Finish is skipped here: there is no use in applying changes to a copy that is about to
        // quit.
        closed_ = true;
        context.EndDialog();
        // A copy that cannot start is not reported: this one quits all the same.
        launcher_.Restart({});
        context.GiveCommand(ModeCommandId::QUIT);
    };
    context.ShowMessage(std::move(question));
}

// Compares with the stored values again to decide which commands to give. The stored twins must
// therefore not be brought up to date in Ok, or no change would be seen here.
void COptionsDialog::Finish(IDialogContext& context) {
    closed_ = true;
    // the levels first, so that restarted music starts at its new level
    if (!(levels_ == storedLevels_))
        context.GiveCommand(ModeCommandId::SOUND_LEVELS);
    if (!(controls_.Keys() == storedKeys_))
        context.GiveCommand(ModeCommandId::CONTROLS);
    if (framed_ != storedFramed_ || wholeScale_ != storedWholeScale_ || stretch_ != storedStretch_)
        context.GiveCommand(ModeCommandId::DISPLAY);
    // Given even if the music choice did not change, as no stored twin is kept for it.
    context.GiveCommand(music_ ? ModeCommandId::MUSIC_ON : ModeCommandId::MUSIC_OFF);
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MAIN_MENU);
}

void COptionsDialog::Accept(IDialogContext& context) {
    // Enter while a key is awaited is that key, which the page takes itself.
    if (!controls_.Waiting()) Ok(context);
}

void COptionsDialog::Cancel(IDialogContext& context) {
    // The order matters: the controls page is asked last, and when its Cancel returns true it has
    // used the key itself and the dialog stays open.
    if (closed_ || asking_ || controls_.Cancel()) return;
    closed_ = true;
    context.EndDialog();
    context.GiveCommand(ModeCommandId::MAIN_MENU);
}

void COptionsDialog::Draw(IDialogContext& context, int screenWidth, int screenHeight) {
    if (BeginDialogWindow("Options###Options", screenWidth, screenHeight)) {
        if (ImGui::BeginTabBar("##pages")) {
            if (BeginDialogTab("General")) {
                DrawGeneralPage(screenHeight);
                ImGui::EndTabItem();
            }
            if (BeginDialogTab(CControlsPage::CAPTION)) {
                controls_.Draw(context);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        ImGui::Spacing();
        CentreRow(2, 100.0f);
        if (DialogButton("OK", ImVec2(100.0f, 0.0f))) Ok(context);
        ImGui::SameLine();
        if (DialogButton("Cancel", ImVec2(100.0f, 0.0f))) Cancel(context);
    }
    ImGui::End();
}

void COptionsDialog::DrawGeneralPage(int screenHeight) {
    // The checkbox flips a local copy, and the click method then flips the member. Passing the
    // member itself would flip it twice and undo the click.
    bool music = music_;
    if (ImGui::Checkbox("Play music", &music)) ClickMusic();
    DrawSoundLevels();
    bool stretch = stretch_;
    if (ImGui::Checkbox("Stretch skin to fit", &stretch)) ClickStretch();
    bool framed = framed_;
    if (ImGui::Checkbox("In a window with a frame (resizable)", &framed)) ClickFramedWindow();
    bool whole = wholeScale_;
    if (ImGui::Checkbox("Scale by whole numbers only (sharp pixels)", &whole)) ClickWholeScale();
    ImGui::Spacing();
    ImGui::TextUnformatted("Select skin :");
    // As many lines as the screen leaves room for under what is above, with the buttons
    // below: the whole dialog stays on a small screen.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Height kept free below the list for the spacing, the button row and the window's padding.
    const float footer = ImGui::GetFrameHeightWithSpacing() * 2 + style.WindowPadding.y * 2 +
                         style.ItemSpacing.y * 2 + ImGui::GetFrameHeight();
    const float room = screenHeight - ImGui::GetCursorPosY() - footer;
    const float line = ImGui::GetTextLineHeightWithSpacing();
    // One line fewer than fits, within 3 to LIST_LINES. With lines of 20 pixels, a room of 110
    // gives floor(5.5) - 1 = 4 lines, 50 gives 1 and is raised to 3, and 400 gives 19 and is cut
    // to 8.
    const float lines = line * std::clamp(std::floor(room / line) - 1.0f, 3.0f, float(LIST_LINES));
    if (BeginDialogList("##skins", ImVec2(LIST_WIDTH, lines))) {
        for (int i = 0; i < static_cast<int>(skins_.size()); ++i) {
            ImGui::PushID(i);
            if (ListEntry(skins_[i].c_str(), i == selected_)) SelectSkin(i);
            // Scrolls to the selected skin just when the list appears; doing so every frame would
            // stop the player from scrolling away.
            if (i == selected_ && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
            ImGui::PopID();
        }
        EndDialogList();
    }
}

void COptionsDialog::DrawSoundLevels() {
    // ImGui puts a slider's label to its right, so the label and the gap before it are taken off
    // to make the whole row LIST_WIDTH wide.
    const float width = LIST_WIDTH - ImGui::CalcTextSize("Effects volume").x -
                        ImGui::GetStyle().ItemInnerSpacing.x;
    ImGui::SetNextItemWidth(width);
    int music = levels_.music;
    if (ImGui::SliderInt("Music volume", &music, 0, SoundLevels::FULL, "%d%%",
                         ImGuiSliderFlags_AlwaysClamp))
        SetMusicVolume(music);
    bool effects = levels_.effectsOn;
    if (ImGui::Checkbox("Play sound effects", &effects)) ClickEffects();
    // Greys the slider out while effects are off. The level itself is kept and comes back with
    // them.
    ImGui::BeginDisabled(!levels_.effectsOn);
    ImGui::SetNextItemWidth(width);
    int effectsLevel = levels_.effects;
    if (ImGui::SliderInt("Effects volume", &effectsLevel, 0, SoundLevels::FULL, "%d%%",
                         ImGuiSliderFlags_AlwaysClamp))
        SetEffectsVolume(effectsLevel);
    ImGui::EndDisabled();
}
