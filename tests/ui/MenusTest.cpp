/*
 * Presses the buttons of the menus and small dialogs by calling their methods directly, then
 * compares the context's log with the expected order of command numbers, ends and message boxes.
 * That order is part of the contract: the main menu gives its commands before its end, while the
 * multiplayer, single player and about dialogs end first and then give theirs. Once a dialog has
 * ended, further clicks or Esc must leave the log unchanged. The last test covers
 * MakeCommandDialog, which turns a command into its dialog or into null.
 */
#include <gtest/gtest.h>

#include "CAboutBox.h"
#include "CHelpDialog.h"
#include "CHighScoreDialog.h"
#include "CHostDialog.h"
#include "CMainMenu.h"
#include "CMultiplayerMenu.h"
#include "CReplaysDialog.h"
#include "CSinglePlayerDialog.h"
#include "CNewHighScoreDialog.h"
#include "COptionsDialog.h"
#include "CProcessLauncher.h"
#include "CSettings.h"
#include "CommandDialogs.h"
#include "UiTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// Nothing is started by these menus' other buttons.
const CProcessLauncher NO_LAUNCHER("/nonexistent/opener", "/nonexistent/mivara");

TEST(MainMenu, EveryButtonEndsTheMenuThenGivesItsCommandAndTheResume) {
    struct Case {
        int button;
        bool connected;
        Log expected;
    };
    // The multiplayer button appears twice because its command depends on the connection: 2
    // without one, 8 with one. No game is marked as running in these cases, so Single Player and
    // Exit ask nothing.
    const Case cases[] = {
        {CMainMenu::SINGLE_PLAYER,
         false,
         {std::to_string(Code(ModeCommandId::SINGLE_PLAYER_MENU)), "18", "end"}},
        {CMainMenu::MULTIPLAYER, false, {"2", "18", "end"}},
        {CMainMenu::MULTIPLAYER, true, {"8", "18", "end"}},
        {CMainMenu::OPTIONS, false, {"9", "18", "end"}},
        {CMainMenu::HIGH_SCORES, false, {"15", "18", "end"}},
        {CMainMenu::ABOUT, true, {"17", "18", "end"}},
        {CMainMenu::EXIT, false, {"7", "18", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CMainMenu::Label(c.button));
        CMainMenu menu("/game", c.connected);
        CRecordingContext context;
        menu.Choose(context, c.button);
        menu.Choose(context, c.button);  // a second click in the same frame changes nothing
        menu.Cancel(context);
        // One command, then 18, then one end. If the second click or the Esc got through, the log
        // would be longer.
        EXPECT_EQ(context.log, c.expected);
    }
}

// The command is held back while a question is open. Yes lets the whole sequence run, No drops it
// and leaves the menu usable. Both answers are tried on a fresh menu for each button.
TEST(MainMenu, ThrowingAGameAwayAsksFirstAndEnterKeepsIt) {
    struct Case {
        int button;
        const char* question;
        Log afterYes;  // what Yes gives
    };
    const Case cases[] = {
        // The game given up ends before the next dialog opens: it does not play on under it.
        {CMainMenu::SINGLE_PLAYER, CMainMenu::NEW_GAME_QUESTION,
         {std::to_string(Code(ModeCommandId::LEAVE_SESSION)),
          std::to_string(Code(ModeCommandId::SINGLE_PLAYER_MENU)), "18", "end"}},
        {CMainMenu::EXIT, CMainMenu::EXIT_QUESTION,
         {std::to_string(Code(ModeCommandId::QUIT)), "18", "end"}},
    };
    for (const Case& c : cases) {
        for (BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
            SCOPED_TRACE(CMainMenu::Label(c.button));
            CMainMenu menu("/game", false);
            // Each button is tried with the state that makes it ask: a game in progress for Single
            // Player, a round being played for Exit.
            if (c.button == CMainMenu::SINGLE_PLAYER)
                menu.SetGameInProgress(true);
            else
                menu.SetRoundPlaying(true);
            CRecordingContext context;
            menu.Choose(context, c.button);
            menu.Cancel(context);  // Esc answers the question, not the menu
            menu.Resume(context);  // nor does Resume under the question
            // The box is the single entry so far: no command, no 18 and no end before the answer.
            // The assertion stops the test here because the next lines use the first box.
            ASSERT_EQ(context.log, Log{std::string("box:") + c.question});
            EXPECT_TRUE(context.boxes[0].noByDefault) << "Enter keeps the game";
            // Calling the stored callback is the player's click on the box.
            context.boxes[0].answered(answer);
            if (answer == BoxAnswer::No) {
                EXPECT_EQ(context.log.size(), 1u);  // the menu stays, the game with it
                // With the question gone, Esc works on the menu again and closes it.
                menu.Cancel(context);
                EXPECT_EQ(context.log.back(), "end");
            } else {
                // The box stays as the first entry, and what Yes gives follows it. For Single
                // Player that begins with LEAVE_SESSION, so the old game is over before the dialog
                // command comes.
                Log expected{context.log[0]};
                expected.insert(expected.end(), c.afterYes.begin(), c.afterYes.end());
                EXPECT_EQ(context.log, expected);
            }
        }
    }
}

TEST(MainMenu, ResumeIsOfferedOnlyOverAGameAndGoesBackToIt) {
    CMainMenu idle("/game", false);
    EXPECT_FALSE(idle.OffersResume());
    CRecordingContext context;
    idle.Choose(context, CMainMenu::EXIT);  // nothing to lose: no question
    EXPECT_EQ(context.log, (Log{std::to_string(Code(ModeCommandId::QUIT)), "18", "end"}));

    CMainMenu paused("/game", false);
    paused.SetGameInProgress(true);
    CMainMenu playing("/game", false);
    playing.SetRoundPlaying(true);
    CMainMenu online("/game", true);
    // Any one of three things is enough to offer Resume: a game in progress, a round being played
    // or a connection.
    for (CMainMenu* menu : {&paused, &playing, &online}) {
        EXPECT_TRUE(menu->OffersResume());
        CRecordingContext resumed;
        menu->Resume(resumed);
        // The second call must do nothing; the log below holds a single command and a single end.
        // Unlike the buttons, Resume gives no other command before that.
        menu->Resume(resumed);
        EXPECT_EQ(resumed.log, (Log{std::to_string(Code(ModeCommandId::RESUME)), "end"}));
    }
}

TEST(MainMenu, MultiplayerPictureFollowsTheConnection) {
    EXPECT_EQ(CMainMenu("/game", false).PicturePath(CMainMenu::MULTIPLAYER),
              "/game/media/m_multi.bmp");
    EXPECT_EQ(CMainMenu("/game", true).PicturePath(CMainMenu::MULTIPLAYER),
              "/game/media/m_disconnect.bmp");
}

TEST(MainMenu, HelpOpensTheHelpInsideTheGame) {
    CMainMenu menu("/game", false);
    CRecordingContext context;
    menu.Choose(context, CMainMenu::HELP);
    EXPECT_EQ(context.log, (Log{std::to_string(Code(ModeCommandId::HELP)), "18", "end"}));
    // Help is given as a command like the other buttons, with no message box on the way.
    EXPECT_TRUE(context.boxes.empty());
}

TEST(Replays, TheSelectedRoundsDetailsAreReadOnceWhenItIsFirstSelected) {
    Log asked;
    // The first round is selected from the start. The callback notes each path it is asked for and
    // answers with the eight characters after the leading /r/, so 20261218 identifies the first
    // round and 20261217 the second.
    CReplaysDialog dialog({"/r/20261218-210405.mivreplay", "/r/20261217-090000.mivreplay"}, nullptr,
                          [&asked](const std::string& path) {
                              asked.push_back(path);
                              return "details of " + path.substr(3, 8);
                          });
    EXPECT_EQ(dialog.Details(), "details of 20261218");
    EXPECT_EQ(dialog.Details(), "details of 20261218");
    dialog.Select(1);
    EXPECT_EQ(dialog.Details(), "details of 20261217");
    // Going back to the first round must use the text already read; a new read would put a third
    // path into the list compared below.
    dialog.Select(0);
    dialog.Details();
    EXPECT_EQ(asked, (Log{"/r/20261218-210405.mivreplay", "/r/20261217-090000.mivreplay"}));
    // Without a callback there are no details, and asking for them gives an empty text.
    CReplaysDialog plain({"/r/20261218-210405.mivreplay"}, nullptr);
    EXPECT_EQ(plain.Details(), "");
}

TEST(MainMenu, EscapeGivesOnlyTheResume) {
    CMainMenu menu("/game", false);
    CRecordingContext context;
    menu.Cancel(context);
    // The same ending as after a button, with no command in front of it.
    EXPECT_EQ(context.log, (Log{"18", "end"}));
}

TEST(MultiplayerMenu, ButtonsAndEscape) {
    struct Case {
        int button;  // -1 = Esc
        Log expected;
    };
    const Case cases[] = {
        {CMultiplayerMenu::HOST_GAME, {"end", "5"}},
        {CMultiplayerMenu::JOIN_GAME, {"end", "4"}},
        {CMultiplayerMenu::BACK, {"end", "3"}},
        {-1, {"end", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CMultiplayerMenu menu("/game");
        CRecordingContext context;
        if (c.button < 0)
            menu.Cancel(context);
        else
            menu.Choose(context, c.button);
        // For the Esc case this is a second Esc, for the others an Esc after a click; neither may
        // add to the log.
        menu.Cancel(context);
        EXPECT_EQ(context.log, c.expected);
    }
}

TEST(SinglePlayerDialog, AloneOrAgainstTheComputerWithTheChoiceKept) {
    CScratchFolder game("single-player");
    CSettings settings(game.File("settings.ini"));
    {
        // Enter plays alone; Esc goes back; each closes once.
        CSinglePlayerDialog dialog(settings);
        CRecordingContext context;
        // Accept is what Enter does: it gives command 1 and leaves the computer out of it.
        dialog.Accept(context);
        dialog.Cancel(context);
        EXPECT_EQ(context.log, (Log{"end", "1"}));
        CSinglePlayerDialog back(settings);
        CRecordingContext backContext;
        back.Cancel(backContext);
        EXPECT_EQ(backContext.log, (Log{"end", "3"}));
    }
    CSinglePlayerDialog dialog(settings);
    EXPECT_EQ(dialog.Opponents(), CSinglePlayerDialog::DEFAULT_OPPONENTS);
    // More steps than there are places, so the count must stop at 15 instead of running on or
    // starting again.
    for (int i = 0; i < 20; ++i) dialog.StepOpponents(+1);
    EXPECT_EQ(dialog.Opponents(), 15);
    // One step back down makes the stored value 14, which differs from both the limit and an
    // untouched limit value.
    dialog.StepOpponents(-1);
    // A level above the range is held to 5, not refused.
    dialog.SetLevel(9);
    EXPECT_EQ(dialog.Level(), 5);
    CRecordingContext context;
    dialog.PlayComputer(context);
    EXPECT_EQ(context.log, (Log{"end", std::to_string(Code(ModeCommandId::COMPUTER_GAME))}));
    // Kept for the shell, and for the dialog next time (a value out of range is brought in).
    EXPECT_EQ(settings.GetInt(CSettings::COMPUTER_OPPONENTS, 0), 14);
    EXPECT_EQ(settings.GetInt(CSettings::COMPUTER_LEVEL, 0), 5);
    // Written behind the dialog's back: 40 is brought down to 15 when the next dialog reads it.
    settings.SetInt(CSettings::COMPUTER_OPPONENTS, 40);
    EXPECT_EQ(CSinglePlayerDialog(settings).Opponents(), 15);
}

TEST(SinglePlayerDialog, LevelsSpreadUpToATopLevelAboveTheLowest) {
    CScratchFolder game("single-player-spread");
    CSettings settings(game.File("settings.ini"));
    CSinglePlayerDialog dialog(settings);
    // A top level of 0 means that there is no spread. Any other value must lie above the lowest
    // level and be at most 5.
    EXPECT_EQ(dialog.TopLevel(), 0);  // one level unless asked
    dialog.SetLevel(1);
    dialog.SetTopLevel(5);
    CRecordingContext context;
    dialog.PlayComputer(context);
    EXPECT_EQ(settings.GetInt(CSettings::COMPUTER_LEVEL, 0), 1);
    EXPECT_EQ(settings.GetInt(CSettings::COMPUTER_TOP_LEVEL, 0), 5);

    CSinglePlayerDialog again(settings);
    EXPECT_EQ(again.TopLevel(), 5);
    // Raising the lowest level to 5 meets the top level of 5, so the spread is dropped.
    again.SetLevel(5);  // nothing is left above: one level again
    EXPECT_EQ(again.TopLevel(), 0);
    again.SetLevel(2);
    // A top level equal to the lowest, 2 and 2, is no spread either and reads as 0.
    again.SetTopLevel(2);
    EXPECT_EQ(again.TopLevel(), 0);
    // Too high a value is held to 5, which is above the lowest level of 2 and so counts as a
    // spread.
    again.SetTopLevel(9);
    EXPECT_EQ(again.TopLevel(), 5);
    settings.SetInt(CSettings::COMPUTER_LEVEL, 4);
    settings.SetInt(CSettings::COMPUTER_TOP_LEVEL, 3);  // written by hand, below the lowest
    // 3 lies below the stored lowest level of 4. The dialog neither swaps the two nor raises the
    // top; it falls back to a single level.
    EXPECT_EQ(CSinglePlayerDialog(settings).TopLevel(), 0);
}

TEST(AboutBox, OkAndEscapeGoBackToTheMainMenuOnce) {
    CAboutBox about("/game", "www.example.org");
    CRecordingContext context;
    about.Accept(context);
    about.Cancel(context);
    // Esc after OK adds nothing, so the main menu's command 3 is given once.
    EXPECT_EQ(context.log, (Log{"end", "3"}));
}

TEST(CommandDialogs, EachDialogCommandOpensItsDialogAndNoOtherCommandDoes) {
    CScratchFolder game("command-dialogs");
    CSettings settings(game.File("settings.ini"));
    // The first callback answers whether there is a connection. It says yes here, which the
    // picture at the end of this test depends on.
    DialogServices services{game.Path(), &settings, &NO_LAUNCHER, [] { return true; },
                            [] { return 700u; }};
    // The pointer passed as kind is null and never followed; it just carries the type to cast to.
    // A null dialog also gives false, because dynamic_cast of a null pointer is null.
    auto is = [&](ModeCommandId command, auto* kind) {
        std::unique_ptr<CDialog> dialog = MakeCommandDialog(command, services);
        return dynamic_cast<decltype(kind)>(dialog.get()) != nullptr;
    };
    EXPECT_TRUE(is(ModeCommandId::MULTIPLAYER_MENU, static_cast<CMultiplayerMenu*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::SINGLE_PLAYER_MENU, static_cast<CSinglePlayerDialog*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::MAIN_MENU, static_cast<CMainMenu*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::HOST_DIALOG, static_cast<CHostDialog*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::OPTIONS, static_cast<COptionsDialog*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::HIGH_SCORES, static_cast<CHighScoreDialog*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::NEW_HIGH_SCORE, static_cast<CNewHighScoreDialog*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::ABOUT, static_cast<CAboutBox*>(nullptr)));
    EXPECT_TRUE(is(ModeCommandId::HELP, static_cast<CHelpDialog*>(nullptr)));
    // Commands without a dialog here must give null, and so must a number that is no dialog
    // command at all, such as 99. 4, which the multiplayer menu gives for joining, is among them.
    for (int other : {0, 1, 4, 6, 7, 8, 10, 11, 12, 18, 99})
        EXPECT_EQ(MakeCommandDialog(static_cast<ModeCommandId>(other), services), nullptr) << other;

    // The main menu asks about the connection when it opens.
    auto menu = MakeCommandDialog(ModeCommandId::MAIN_MENU, services);
    // The cast is valid because MAIN_MENU was shown above to make a CMainMenu.
    EXPECT_EQ(static_cast<CMainMenu*>(menu.get())->PicturePath(CMainMenu::MULTIPLAYER),
              game.File("media/m_disconnect.bmp"));
}

}  // namespace
