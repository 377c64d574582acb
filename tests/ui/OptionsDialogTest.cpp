/*
 * Exercises the options dialog over a program folder built for each test, from listing the skins
 * to what OK stores and which commands it gives. OK writes the settings first and then either asks
 * about a restart, when the skin has changed, or gives the commands for what changed, followed by
 * the music command, the end and command 3. Most tests therefore compare both the log and a second
 * CSettings that reads the file again. A fallback such as -1 or "none" in those reads shows
 * whether a key was written at all.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CKeyBindings.h"
#include "COptionsDialog.h"
#include "CProcessLauncher.h"
#include "CSettings.h"
#include "SkinFolders.h"
#include "UiTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// A program folder with skins "Mivara", "Mivara 800-600", "alpha" and two folders that are
// not skins: one without skin.ini, and a plain file.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The order of the members matters: game comes first because the settings file and the program
    // lie inside it, and launcher takes the path of newCopy.
    OptionsDialogTest()
        : game("options"),
          settings(game.File("settings.ini")),
          newCopy(game, "mivara"),
          launcher("/nonexistent/opener", newCopy.Path()) {
        for (const char* skin : {"Mivara", "Mivara 800-600", "alpha"})
            WriteFile(game.File(std::string("Skins/") + skin + "/skin.ini"), "[General]\n");
        WriteFile(game.File("Skins/NoIni/background.bmp"), "");
        WriteFile(game.File("Skins/loose.txt"), "");
    }

    CScratchFolder game;
    CSettings settings;
    CStandInProgram newCopy;
    CProcessLauncher launcher;
};

TEST_F(OptionsDialogTest, ListsOnlyFoldersWithASkinFileSortedWithoutCase) {
    // Plain byte order would put the capital M before the small a; comparing without case puts
    // alpha first.
    EXPECT_EQ(ListSkinFolders(game.File("Skins")), (Log{"alpha", "Mivara", "Mivara 800-600"}));
    EXPECT_TRUE(ListSkinFolders(game.File("NoSuchFolder")).empty());
}

TEST_F(OptionsDialogTest, ListsThePlayersOwnSkinsBesideTheInstalledOnesEachNameOnce) {
    WriteFile(game.File("own/Mivara/skin.ini"), "[General]\n");
    WriteFile(game.File("own/Zebra/skin.ini"), "[General]\n");
    // Mivara lies in both folders and is listed once, Zebra comes from the player's own folder,
    // and the empty path adds nothing.
    EXPECT_EQ(ListSkinFolders({game.File("Skins"), game.File("own"), ""}),
              (Log{"alpha", "Mivara", "Mivara 800-600", "Zebra"}));
}

TEST_F(OptionsDialogTest, ListsAtMost255Skins) {
    CScratchFolder many("many-skins");
    // Starting at 1000 gives all the names four digits, so sorting them as text is the same as
    // sorting by number. The 255 names kept are then s1000 to s1254, and the last five are
    // dropped.
    for (int i = 0; i < 260; ++i) WriteFile(many.File("s" + std::to_string(1000 + i) + "/skin.ini"), "");
    const Log names = ListSkinFolders(many.Path());
    ASSERT_EQ(names.size(), 255u);
    EXPECT_EQ(names.front(), "s1000");
    EXPECT_EQ(names.back(), "s1254");
}

TEST_F(OptionsDialogTest, PreselectsTheFirstLineStartingWithTheStoredNameWithoutCase) {
    // The numbers are rows of the sorted list: alpha 0, Mivara 1, Mivara 800-600 2. The line must
    // start with the stored name and not the other way round: "MIVARA 8" is too long for row 1 and
    // matches row 2, while "Mivara 1024" fits no row although it begins with one.
    const std::pair<const char*, int> cases[] = {
        {"", 2},                 // nothing stored: "Mivara 800-600"
        {"mivara", 1},           // the first line starting with it
        {"MIVARA 8", 2},
        {"Alpha", 0},
        {"Mivara 1024", -1},     // no line: nothing selected
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        // A file of its own for each case; the first one must have no skin name stored at all.
        CSettings fresh(game.File(std::string("sel-") + stored + ".ini"));
        if (*stored) fresh.SetString("Skinname", stored);
        COptionsDialog dialog(fresh, game.Path(), launcher);
        EXPECT_EQ(dialog.SelectedSkin(), expected);
        EXPECT_FALSE(dialog.RestartNeeded());
    }
    // The game fell back to another skin than the stored one: that one is shown selected.
    CSettings stored(game.File("fallback.ini"));
    stored.SetString("Skinname", "Alpha");
    COptionsDialog dialog(stored, game.Path(), launcher);
    // The skin in use also becomes the one that changes are measured against. Row 2 differs from
    // the stored Alpha, yet no restart is needed.
    dialog.SetSkinInUse("Mivara 800-600");
    EXPECT_EQ(dialog.SelectedSkin(), 2);
    EXPECT_FALSE(dialog.RestartNeeded());
}

TEST_F(OptionsDialogTest, FirstRunTicksMusicAndOkWithoutChangesStoresAndStartsTheMusic) {
    COptionsDialog dialog(settings, game.Path(), launcher);
    EXPECT_TRUE(dialog.Music());
    EXPECT_TRUE(dialog.Stretch());
    CRecordingContext context;
    dialog.Accept(context);
    // With music on, OK gives 10 even when nothing was changed; with music off it gives 11
    // instead.
    EXPECT_EQ(context.log, (Log{"10", "end", "3"}));
    CSettings reread(game.File("settings.ini"));
    EXPECT_EQ(reread.GetInt("Music", -1), 1);
    // The key is spelt Strech in the file. Under another spelling this read would return the
    // fallback, and settings already stored would no longer be found.
    EXPECT_EQ(reread.GetInt("Strech", -1), 1);
    // The skin selected by default is stored too, although the player never picked it.
    EXPECT_EQ(reread.GetString("Skinname", "?"), "Mivara 800-600");
    EXPECT_TRUE(settings.Music());
}

TEST_F(OptionsDialogTest, MusicOffNeedsNoRestartAndStopsTheMusic) {
    COptionsDialog dialog(settings, game.Path(), launcher);
    dialog.ClickMusic();
    EXPECT_FALSE(dialog.RestartNeeded());
    CRecordingContext context;
    dialog.Ok(context);
    EXPECT_EQ(context.log, (Log{"11", "end", "3"}));
    EXPECT_FALSE(settings.Music());
    // An explicit 0 is written. A missing key would give -1 here, and the next start would take
    // music as on, as a first run does.
    EXPECT_EQ(settings.GetInt("Music", -1), 0);
}

TEST_F(OptionsDialogTest, SoundLevelsAreKeptInTheSettingsAndTakenUpBeforeTheMusic) {
    {
        COptionsDialog dialog(settings, game.Path(), launcher);
        EXPECT_EQ(dialog.Levels(), (SoundLevels{100, 100, true}));  // first run: all full, on
        dialog.SetMusicVolume(35);
        dialog.SetEffectsVolume(250);  // held to the scale
        dialog.ClickEffects();
        EXPECT_FALSE(dialog.RestartNeeded());
        CRecordingContext context;
        dialog.Ok(context);
        // 19 tells of the new levels and comes before 10, so the music starts at the new volume
        // and not at the old one.
        EXPECT_EQ(context.log, (Log{"19", "10", "end", "3"}));
    }
    // what the next start reads
    CSettings reread(game.File("settings.ini"));
    EXPECT_EQ(SoundLevels::Read(reread), (SoundLevels{35, 100, false}));
    COptionsDialog again(reread, game.Path(), launcher);
    EXPECT_EQ(again.Levels(), (SoundLevels{35, 100, false}));
    CRecordingContext unchanged;
    again.Ok(unchanged);
    // The levels equal those the dialog opened with, so 19 is left out. 10 still comes, since it
    // depends on the music being on and not on a change.
    EXPECT_EQ(unchanged.log, (Log{"10", "end", "3"}));  // nothing new for the sound
}

TEST_F(OptionsDialogTest, AKeyIsGivenByPressingItAndKeptAfterARestart) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);  // the keymap
    {
        COptionsDialog dialog(settings, game.Path(), launcher);
        CRecordingContext context;
        // Choose puts the page into waiting, and the next KeyPressed gives the chosen control its
        // key. While it waits, the dialog's own Esc and Enter must not close the dialog, or those
        // keys would end it in the middle of a choice.
        CControlsPage& page = dialog.Controls();
        page.Choose(Control::FastDrop);
        dialog.Cancel(context);  // Esc while waiting gives up the wait, not the dialog
        EXPECT_FALSE(page.Waiting());
        EXPECT_TRUE(context.log.empty());

        page.Choose(Control::FastDrop);
        dialog.Accept(context);  // Enter is a key like the others here
        EXPECT_TRUE(context.log.empty());
        // The wait has survived the Enter above, so this key press is the one that counts.
        page.KeyPressed(context, SDLK_s);
        EXPECT_EQ(page.Keys().Key(Control::FastDrop), SDLK_s);

        page.Choose(Control::Rotate);
        page.KeyPressed(context, SDLK_s);  // Drop fast has it
        ASSERT_EQ(context.boxes.size(), 1u);
        EXPECT_EQ(context.boxes[0].caption, "Controls");
        EXPECT_EQ(context.boxes[0].text,
                  "S is already the key for Drop fast. Give that a new key first.");
        // A key already taken is refused and not moved over: Rotate keeps the up arrow, and Drop
        // fast keeps S.
        EXPECT_EQ(page.Keys().Key(Control::Rotate), SDLK_UP);

        dialog.Ok(context);
        // 20 is given because the keys differ from those the dialog opened with; it comes before
        // the music's 10.
        EXPECT_EQ(context.log, (Log{"box:" + context.boxes[0].text, "20", "10", "end", "3"}));
    }
    CSettings reread(game.File("settings.ini"));
    EXPECT_EQ(CKeyBindings::Read(reread).Key(Control::FastDrop), SDLK_s);
    {
        COptionsDialog dialog(reread, game.Path(), launcher);
        // The file now holds S for Drop fast, so going back to the defaults is a change as well
        // and gives 20 again.
        dialog.Controls().Defaults();
        CRecordingContext context;
        dialog.Ok(context);
        EXPECT_EQ(context.log, (Log{"20", "10", "end", "3"}));
    }
    EXPECT_EQ(CKeyBindings::Read(CSettings(game.File("settings.ini"))), CKeyBindings());
    // Balances the SDL_InitSubSystem at the start of the test.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(OptionsDialogTest, SoundLevelsReadFromAHandEditedFileStayInRange) {
    // Numbers outside the scale go to its nearest end: -5 becomes 0 and 101 becomes 100. Text that
    // is no number, and a missing key, give the full 100. Effects=2 reads as off. Keys in small
    // letters are found as well.
    const std::pair<const char*, SoundLevels> cases[] = {
        {"MusicVolume=-5\nEffectsVolume=101\nEffects=1\n", {0, 100, true}},
        {"musicvolume=50\neffectsvolume=abc\nEffects=2\n", {50, 100, false}},
        {"Effects=0\n", {100, 100, false}},
    };
    for (const auto& [file, levels] : cases) {
        SCOPED_TRACE(file);
        // The same file is overwritten for each case, so the settings object must be created after
        // this line to see the new text.
        WriteFile(game.File("levels.ini"), std::string("[mivara]\n") + file);
        EXPECT_EQ(SoundLevels::Read(CSettings(game.File("levels.ini"))), levels);
    }
}

TEST_F(OptionsDialogTest, NewSkinAskedToRestartYesStartsANewCopyAndQuits) {
    COptionsDialog dialog(settings, game.Path(), launcher);
    // Nothing is stored, so the dialog opened on row 2, Mivara 800-600. Row 0 is alpha, and the
    // change calls for a restart.
    dialog.SelectSkin(0);
    ASSERT_TRUE(dialog.RestartNeeded());
    CRecordingContext context;
    dialog.Ok(context);
    ASSERT_EQ(context.boxes.size(), 1u);
    EXPECT_EQ(context.boxes[0].caption, "Restart");
    EXPECT_EQ(context.boxes[0].text,
              "Mivara needs to be restarted so that changes take effects\nRestart Mivara now ?");
    EXPECT_EQ(context.boxes[0].buttons, BoxButtons::YesNo);
    // The values are stored before the question.
    EXPECT_EQ(CSettings(game.File("settings.ini")).GetString("Skinname", "?"), "alpha");
    dialog.Ok(context);      // the question is up: nothing more
    dialog.Cancel(context);
    ASSERT_EQ(context.boxes.size(), 1u);

    // Yes gives 7 as the last command, after a single end. 3 must be missing, because the program
    // is quitting and must not go back to the main menu.
    context.boxes[0].answered(BoxAnswer::Yes);
    EXPECT_EQ(context.log.back(), "7");
    EXPECT_EQ(std::count(context.log.begin(), context.log.end(), "end"), 1);
    EXPECT_EQ(std::count(context.log.begin(), context.log.end(), "3"), 0);
    // The new copy was started once, and nothing follows the word run.
    EXPECT_EQ(newCopy.Runs(), (Log{"run "}));
}

TEST_F(OptionsDialogTest, StretchAppliesAtOnceWithoutARestart) {
    COptionsDialog dialog(settings, game.Path(), launcher);
    EXPECT_TRUE(dialog.Stretch()) << "stretched from the first start";
    dialog.ClickStretch();
    CRecordingContext context;
    dialog.Ok(context);
    EXPECT_TRUE(context.boxes.empty());
    // A changed stretch setting gives the DISPLAY command before the music's 10, and no restart
    // question is asked.
    EXPECT_EQ(context.log, (Log{std::to_string(Code(ModeCommandId::DISPLAY)), "10", "end", "3"}));
    EXPECT_FALSE(settings.Stretch());
    EXPECT_EQ(CSettings(game.File("settings.ini")).GetInt("Strech", -1), 0);
    EXPECT_TRUE(newCopy.Runs(0).empty());
}

TEST_F(OptionsDialogTest, TheWindowSettingsApplyAtOnceWithoutARestart) {
    COptionsDialog dialog(settings, game.Path(), launcher);
    EXPECT_FALSE(dialog.FramedWindow());
    dialog.ClickFramedWindow();
    dialog.ClickWholeScale();
    CRecordingContext context;
    dialog.Ok(context);
    EXPECT_TRUE(context.boxes.empty());
    // Two settings were changed, but DISPLAY is given once, since one command covers them both.
    EXPECT_EQ(context.log, (Log{std::to_string(Code(ModeCommandId::DISPLAY)), "10", "end", "3"}));
    const CSettings reread(game.File("settings.ini"));
    EXPECT_EQ(reread.GetInt(CSettings::WINDOW_FRAME, -1), 1);
    EXPECT_EQ(reread.GetInt(CSettings::WHOLE_SCALE, -1), 1);
    // Nothing changed: no command for the window.
    COptionsDialog again(settings, game.Path(), launcher);
    EXPECT_TRUE(again.FramedWindow());
    CRecordingContext quiet;
    again.Ok(quiet);
    EXPECT_EQ(quiet.log, (Log{"10", "end", "3"}));
}

TEST_F(OptionsDialogTest, CancelStoresNothing) {
    COptionsDialog dialog(settings, game.Path(), launcher);
    dialog.SelectSkin(0);
    dialog.ClickStretch();
    CRecordingContext context;
    dialog.Cancel(context);
    EXPECT_EQ(context.log, (Log{"end", "3"}));
    // The fallback comes back, so Cancel did not write the key, not even with its default value.
    EXPECT_EQ(settings.GetString("Skinname", "none"), "none");
    EXPECT_EQ(settings.GetInt("Strech", -1), -1);
}

TEST_F(OptionsDialogTest, NoSkinsStoresAnEmptySkinName) {
    CScratchFolder empty("options-empty");
    CSettings fresh(empty.File("settings.ini"));
    COptionsDialog dialog(fresh, empty.Path(), launcher);
    EXPECT_TRUE(dialog.Skins().empty());
    // With nothing to list there is no row to select, hence -1.
    EXPECT_EQ(dialog.SelectedSkin(), -1);
    CRecordingContext context;
    dialog.Ok(context);
    // The key is written with an empty value. Had OK left it out, the fallback "none" would come
    // back.
    EXPECT_EQ(fresh.GetString("Skinname", "none"), "");
}

}  // namespace
