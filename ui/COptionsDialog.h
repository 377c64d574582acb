#pragma once
#include <string>
#include <vector>

#include "CControlsPage.h"
#include "CDialog.h"
#include "SoundLevels.h"

class CProcessLauncher;
class CSettings;

// "Options": the skin, music on or off, the music and effects levels, effects on or off, and
// whether the skin is stretched to the window; on a second page the keys (CControlsPage).
// The window (framed and resizable, or over the whole desktop) and whole-number scaling too.
// Music, sound levels, keys and the window change at once; a new skin or stretch needs a
// restart, which OK offers and does:
// a new copy of the program is started and this one quits.
class COptionsDialog final : public CDialog {
public:
    static constexpr const char* RESTART_CAPTION = "Restart";
    static constexpr const char* RESTART_QUESTION =
        "Mivara needs to be restarted so that changes take effects\nRestart Mivara now ?";

    // The skins are the folders of programFolder/Skins with a skin.ini.
    COptionsDialog(CSettings& settings, const std::string& programFolder,
                   const CProcessLauncher& launcher);

    void Draw(IDialogContext& context, int screenWidth, int screenHeight) override;
    void Cancel(IDialogContext& context) override;
    void Accept(IDialogContext& context) override;

    const std::vector<std::string>& Skins() const { return skins_; }
    int SelectedSkin() const { return selected_; }  // -1: no line selected
    bool Music() const { return music_; }
    bool Stretch() const { return stretch_; }
    bool FramedWindow() const { return framed_; }
    bool WholeScale() const { return wholeScale_; }
    void ClickFramedWindow() { framed_ = !framed_; }
    void ClickWholeScale() { wholeScale_ = !wholeScale_; }
    const SoundLevels& Levels() const { return levels_; }
    CControlsPage& Controls() { return controls_; }
    bool RestartNeeded() const { return restartNeeded_; }

    // What the controls do.
    // The skin the game shows now, selected in the list: after a fallback (the stored one
    // missing or larger than the desktop) it is not the one the settings name.
    void SetSkinInUse(const std::string& name);
    void SelectSkin(int index);
    void ClickStretch();
    void ClickMusic();
    void SetMusicVolume(int level);
    void SetEffectsVolume(int level);
    void ClickEffects();
    void Ok(IDialogContext& context);

private:
    void Finish(IDialogContext& context);
    void DrawSoundLevels();
    void DrawGeneralPage(int screenHeight);

    CSettings& settings_;
    const CProcessLauncher& launcher_;
    std::vector<std::string> skins_;
    int selected_ = -1;
    bool music_ = true;
    bool stretch_ = false, storedStretch_ = false;
    bool framed_ = false, storedFramed_ = false;
    bool wholeScale_ = false, storedWholeScale_ = false;
    SoundLevels levels_;
    SoundLevels storedLevels_;
    CKeyBindings storedKeys_;
    CControlsPage controls_;
    bool restartNeeded_ = false;
    bool asking_ = false;  // the restart question is up
    bool closed_ = false;
};
