/*
 * Runs the two high score dialogs without drawing them and checks both the context's log and the
 * settings behind them. Entering a score ends the dialog and gives command 15, which opens the
 * table; closing the table gives command 3, the main menu. A second closing call follows the first
 * in several cases, to show that a dialog answers once.
 */
#include <gtest/gtest.h>

#include "CHighScoreDialog.h"
#include "CNewHighScoreDialog.h"
#include "CSettings.h"
#include "UiTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// Equal points throughout leave the names as the sole sign of where an entry has moved.
HighScoreList FullTable(uint32_t points) {
    HighScoreList table;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) table[i] = {"old" + std::to_string(i), points};
    return table;
}

class HighScoreDialogs : public ::testing::Test {
protected:
    HighScoreDialogs() : folder("scores"), settings(folder.File("settings.ini")) {}
    CScratchFolder folder;
    CSettings settings;
    CRecordingContext context;
};

// With 1000 points against a table full of 1000s, Zoe takes index 0 and old0 to old8 move to 1 to
// 9.
TEST_F(HighScoreDialogs, OkInsertsBeforeEqualScoresStoresAndShowsTheTable) {
    settings.StoreHighScores(FullTable(1000));
    CNewHighScoreDialog dialog(settings, 1000);
    dialog.NameField() = "Zoe";
    dialog.Accept(context);
    dialog.Cancel(context);
    EXPECT_EQ(context.log, (Log{"end", "15"}));

    CSettings reread(folder.File("settings.ini"));
    reread.Load();
    const HighScoreList table = reread.HighScores();
    EXPECT_EQ(table[0].name, "Zoe");
    EXPECT_EQ(table[0].points, 1000u);
    EXPECT_EQ(table[1].name, "old0");
    EXPECT_EQ(table[9].name, "old8");  // the old last entry is dropped
}

// The fallbacks "missing" and -1 tell a stored empty name and zero points from keys that were not
// written.
TEST_F(HighScoreDialogs, EmptyNameOnAnEmptyTableIsStoredFirst) {
    CNewHighScoreDialog dialog(settings, 0);
    dialog.Ok(context);
    EXPECT_EQ(context.log, (Log{"end", "15"}));
    EXPECT_EQ(settings.GetString("scname0", "missing"), "");
    EXPECT_EQ(settings.GetInt("scpts0", -1), 0);
}

TEST_F(HighScoreDialogs, CancelStoresNothingAndStillShowsTheTable) {
    CNewHighScoreDialog dialog(settings, 500);
    dialog.NameField() = "Zoe";
    dialog.Cancel(context);
    dialog.Ok(context);
    EXPECT_EQ(context.log, (Log{"end", "15"}));
    EXPECT_EQ(settings.HighScores()[0].name, "");
    EXPECT_EQ(settings.GetString("scname0", "missing"), "missing");
}

TEST_F(HighScoreDialogs, ClosingTheTableGoesBackToTheMainMenu) {
    CHighScoreDialog dialog(settings);
    dialog.Cancel(context);
    dialog.Accept(context);
    EXPECT_EQ(context.log, (Log{"end", "3"}));
}

}  // namespace
